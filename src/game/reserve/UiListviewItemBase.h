#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {
class Node;
class Object;
namespace ui {
class Widget;
}
} // namespace engine

// Drives one item of a list: copies a template into its holder once, binds the named buttons, and fills the content
// when asked. Clear marks the content stale, so that the next load fills it again.
class UiListviewItemBase {
public:
    using ButtonCallback = std::function<void(engine::Object* sender)>;

    UiListviewItemBase(engine::Node* holder, int tag) : m_holder(holder), m_tag(tag) {}
    virtual ~UiListviewItemBase() = default;

    // Before the first LoadResource: buttons are bound when the content is made.
    void AddButtonClickCallback(const std::string& childName, ButtonCallback callback);
    void LoadResource(const engine::ui::Widget* model);
    bool IsResourceInited() const { return m_resourceInited; }
    bool IsResourceLoaded() const { return m_resourceLoaded; }
    virtual void Clear() { m_resourceLoaded = false; }
    void UpdateResourceManually();

    engine::Node* getHolder() const { return m_holder; }
    int getTag() const { return m_tag; }

protected:
    // Once, right after the content was made.
    virtual void InitResource() = 0;
    virtual void UpdateResource() = 0;

private:
    engine::Node* m_holder;
    int m_tag;
    bool m_resourceInited = false;
    bool m_resourceLoaded = false;
    std::map<std::string, ButtonCallback> m_buttonCallbacks;
};
