/*
 * Keeps one process-wide map from class names to creation functions, filled by registration
 * records that add themselves when they are constructed with a name.
 */
#include "engine/foundation/ObjectFactory.h"

#include <new>

namespace engine {

namespace {

ObjectFactory* gInstance = nullptr;

}  // namespace

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& typeName, Instance ins) : type(typeName), fun(ins)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    if (factory != nullptr) {
        // Registration copies the record into the map; the copy does not register again, and
        // emplace keeps an earlier record under the same name.
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::TInfo(const std::string& typeName, const InstanceFunc& function)
    : type(typeName), func(function)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    if (factory != nullptr) {
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::TInfo(const TInfo& other) = default;

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& other) = default;

ObjectFactory::TInfo::~TInfo()
{
    type.clear();
    fun = nullptr;
    func = nullptr;
}

ObjectFactory* ObjectFactory::getInstance()
{
    if (gInstance == nullptr) {
        // With no memory the factory stays null, and records built meanwhile register nothing.
        gInstance = new (std::nothrow) ObjectFactory();
    }
    return gInstance;
}

void ObjectFactory::destroyInstance()
{
    delete gInstance;
    // Reset so that a later getInstance makes a fresh, empty factory.
    gInstance = nullptr;
}

ObjectFactory::ObjectFactory()
{
    typeMap_.max_load_factor(1.0f);
}

ObjectFactory::~ObjectFactory() = default;

void ObjectFactory::registerType(const TInfo& info)
{
    typeMap_.emplace(info.type, info);
}

}  // namespace engine
