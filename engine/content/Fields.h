// Designer fields: a behaviour lists each field once in DeclareFields, with its default held by
// the class; the content loader (and the content checker) visit that list to set values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

// An RGBA colour, each channel in [0, 1].
using Color = glm::vec4;

// An asset named in content (an audio clip, a model). T provides
// `static const T* FindAsset(const std::string& name)` and `static constexpr const char*
// AssetKind`.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(const T* asset, std::string name) : asset(asset), name(std::move(name)) {}
    const T* Get() const { return asset; }
    const T* operator->() const { return asset; }
    explicit operator bool() const { return asset != nullptr; }
    const std::string& Name() const { return name; }

private:
    const T* asset = nullptr;
    std::string name;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, int32_t& value) = 0;
    virtual void Field(std::string_view name, int64_t& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, Vector2& value) = 0;
    virtual void Field(std::string_view name, Vector3& value) = 0;
    virtual void Field(std::string_view name, Color& value) = 0;
    virtual void Field(std::string_view name, std::vector<float>& value) = 0;
    virtual void Field(std::string_view name, TemplateRef& value) = 0;
    virtual void Field(std::string_view name, std::vector<TemplateRef>& value) = 0;
    virtual void Field(std::string_view name, ObjectRef& value) = 0;
    virtual void Field(std::string_view name, std::vector<ObjectRef>& value) = 0;

    // A reference to a component: content names the object; the object must carry a T.
    template <class T>
    requires std::is_base_of_v<Component, T>
    void Field(std::string_view name, Ref<T>& value) {
        ComponentReference(name, ComponentRegistry::NameOf<T>(), [&value](SceneObject& object) {
            T* component = object.GetComponent<T>();
            value = component;
            return component != nullptr;
        });
    }
    template <class T>
    requires std::is_base_of_v<Component, T>
    void Field(std::string_view name, std::vector<Ref<T>>& list) {
        ComponentReferenceList(
            name, ComponentRegistry::NameOf<T>(), [&list]() { list.clear(); },
            [&list](SceneObject& object) {
                T* component = object.GetComponent<T>();
                list.push_back(Ref<T>(component));
                return component != nullptr;
            });
    }
    template <class T>
    void Field(std::string_view name, AssetRef<T>& value) {
        AssetField(name, T::AssetKind, [&value](const std::string& assetName) {
            const T* asset = T::FindAsset(assetName);
            value = AssetRef<T>(asset, assetName);
            return asset != nullptr;
        });
    }
    template <class T>
    void Field(std::string_view name, std::vector<AssetRef<T>>& list) {
        AssetList(
            name, T::AssetKind, [&list](size_t count) { list.assign(count, AssetRef<T>()); },
            [&list](size_t index, const std::string& assetName) {
                const T* asset = T::FindAsset(assetName);
                list[index] = AssetRef<T>(asset, assetName);
                return asset != nullptr;
            });
    }
    // A list of plain records (each with its own DeclareFields), written in content as a list
    // of objects.
    template <class T>
    requires requires(T& record, FieldVisitor& visitor) { record.DeclareFields(visitor); }
    void Field(std::string_view name, std::vector<T>& list) {
        RecordList(
            name, [&list](size_t count) { list.assign(count, T{}); },
            [&list](size_t index, FieldVisitor& fields) { list[index].DeclareFields(fields); });
    }
    // An enumeration written in content by name; `names[i]` names the value i.
    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& value, const std::vector<std::string_view>& names) {
        int asInt = static_cast<int>(value);
        EnumField(name, asInt, names);
        value = static_cast<E>(asInt);
    }

protected:
    // `assign` sets the reference and returns false when the object lacks the component.
    virtual void ComponentReference(std::string_view name, std::string_view typeName,
                                    std::function<bool(SceneObject&)> assign) = 0;
    virtual void ComponentReferenceList(std::string_view name, std::string_view typeName,
                                        std::function<void()> clear,
                                        std::function<bool(SceneObject&)> append) = 0;
    virtual void EnumField(std::string_view name, int& value,
                           const std::vector<std::string_view>& names) = 0;
    // `resize` makes the list `count` long; `visit` declares the fields of entry `index`.
    virtual void RecordList(std::string_view name, std::function<void(size_t)> resize,
                            std::function<void(size_t, FieldVisitor&)> visit) = 0;
    virtual void AssetList(std::string_view name, std::string_view kind,
                           std::function<void(size_t)> resize,
                           std::function<bool(size_t, const std::string&)> resolve) = 0;
    // `resolve` looks the named asset up and returns false when there is none.
    virtual void AssetField(std::string_view name, std::string_view kind,
                            std::function<bool(const std::string&)> resolve) = 0;
};

}  // namespace engine
