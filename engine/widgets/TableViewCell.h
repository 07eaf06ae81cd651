#pragma once

#include "engine/scene/Node.h"

namespace engine {
namespace extension {

// One reusable row of a table view; the data source fills it and may give it any children.
class TableViewCell : public Node {
public:
    // Not in use.
    static constexpr long kNoIndex = -1;

    static TableViewCell* create();

    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    // Marks the cell as not in use.
    void reset() { idx_ = kNoIndex; }

protected:
    TableViewCell() = default;
    ~TableViewCell() override = default;

private:
    long idx_ = kNoIndex;
};

}  // namespace extension
}  // namespace engine
