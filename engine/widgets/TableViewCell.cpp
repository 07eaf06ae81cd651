/*
 * Builds table cells: a failed allocation or init returns null, and a successful cell comes back
 * autoreleased.
 */
#include "engine/widgets/TableViewCell.h"

#include <new>

namespace engine {
namespace extension {

TableViewCell* TableViewCell::create()
{
    auto* cell = new (std::nothrow) TableViewCell();
    if (cell != nullptr && cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

}  // namespace extension
}  // namespace engine
