#pragma once

#include "framework/core/Rtti.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Property {
class PropertyData;
// The names of a class's properties by the order in which they were declared.
using OrderList = std::unordered_map<int, std::string>;
} // namespace Property

// Opens the body of a reflectable class and leaves the access public. DEFINE_CLASS goes into its source file.
#define DECLARE_CLASS(Class)                                                                                           \
public:                                                                                                                \
    static Core::Rtti ms_Rtti;                                                                                         \
    static std::shared_ptr<Class> Create();                                                                            \
    static std::shared_ptr<Core::RefCount> FactoryCreator();                                                           \
    static bool RegisterWithFactory();                                                                                 \
    const Core::Rtti* GetRtti() const override;

// The same for a class with saved fields, which DEFINE_PROPERTIES lists (framework/property/Properties.h).
#define DECLARE_CLASS_WITH_PROPERTIES(Class)                                                                           \
    DECLARE_CLASS(Class)                                                                                               \
    using PropertyOwner = Class;                                                                                       \
    static Property::OrderList ms_PropertyOrderList;                                                                   \
    static Property::PropertyData m_Property;                                                                          \
    static void DefineProperties();                                                                                    \
    const Property::OrderList& GetPropertyOrderList() const override;

#define DEFINE_CLASS_MEMBERS(Class, name, parentRtti, propertyTable)                                                   \
    std::shared_ptr<Class> Class::Create()                                                                             \
    {                                                                                                                  \
        return std::make_shared<Class>();                                                                              \
    }                                                                                                                  \
    std::shared_ptr<Core::RefCount> Class::FactoryCreator()                                                            \
    {                                                                                                                  \
        return Create();                                                                                               \
    }                                                                                                                  \
    bool Class::RegisterWithFactory()                                                                                  \
    {                                                                                                                  \
        return ms_Rtti.Register();                                                                                     \
    }                                                                                                                  \
    const Core::Rtti* Class::GetRtti() const                                                                           \
    {                                                                                                                  \
        return &ms_Rtti;                                                                                               \
    }                                                                                                                  \
    Core::Rtti Class::ms_Rtti(name, &Class::FactoryCreator, parentRtti, sizeof(Class), propertyTable)

// The name is the one that data files use: DEFINE_CLASS(FileStream, "IO::FileStream", Stream);
#define DEFINE_CLASS(Class, name, Parent) DEFINE_CLASS_MEMBERS(Class, name, &Parent::ms_Rtti, nullptr)

namespace Core {

// The root of every class that can be created by name. Despite the name it counts nothing: objects are owned by the
// shared pointer that Create() answers.
class RefCount {
public:
    static Rtti ms_Rtti;
    static std::shared_ptr<RefCount> Create();
    static std::shared_ptr<RefCount> FactoryCreator();
    static bool RegisterWithFactory();

    virtual ~RefCount() = default;
    virtual const Rtti* GetRtti() const;
    // Empty for a class without saved fields.
    virtual const Property::OrderList& GetPropertyOrderList() const;
};

} // namespace Core
