#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Ref;

// Maps class names to ways of creating instances. Classes register from static initialisers;
// nothing in the program creates objects through it.
class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    // A registration record. Constructing one with a name and a function registers it; the
    // first registration of a name wins.
    struct TInfo {
        TInfo();
        TInfo(const std::string& type, Instance ins);
        TInfo(const std::string& type, const InstanceFunc& func);
        TInfo(const TInfo& other);
        TInfo& operator=(const TInfo& other);
        ~TInfo();

        std::string type;
        Instance fun = nullptr;
        InstanceFunc func;
    };

    // Created on first use; null only when no memory can be had.
    static ObjectFactory* getInstance();
    static void destroyInstance();

    void registerType(const TInfo& info);
    // The record under the name, or null.
    const TInfo* findType(const std::string& type) const
    {
        auto found = typeMap_.find(type);
        return found != typeMap_.end() ? &found->second : nullptr;
    }

    virtual ~ObjectFactory();

private:
    ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    std::unordered_map<std::string, TInfo> typeMap_;
};

}  // namespace engine
