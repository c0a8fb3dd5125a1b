#pragma once

#include "game/shell/LayerBase.h"

// A screen of tab buttons and tab pages. Each page is a screen of its own, made when its tab is first opened and kept
// afterwards. The scene file holds a node "tab_control" with "buttons" (image views "button0", ...), "tabs" (the
// pages' containers "tab0", ..., made when absent) and perhaps "bgs" ("bg0", ...).
class LayerTabControl : public LayerBase {
public:
    using LayerBase::LayerBase;

    void SetupKanvoScene() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void autoUpdate(float dt) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnResume() override;
    void OnEnter() override;
    void OnHide() override;

    virtual void OnTabPageOpened(int /*index*/) {}
    // Makes the page, adds it to the container and answers it.
    virtual LayerBase* AddTabPage(int index, engine::Node* container) = 0;
    virtual bool CheckTabButtonTouchable(int /*index*/) { return true; }

    // The page gets `data`, if there is any, and then OnEnter. The page that is left gets no OnHide.
    void OpenTabPage(int index, const ScreenData* data = nullptr);
    // Opens nothing.
    void SetLastSelectedTabIndex(int index);
    int GetLastSelectedTabIndex() const { return m_currentTab; }
    // Null until the page has been opened.
    template <class Page = LayerBase>
    Page* GetTabPage(int index) const
    {
        return isTab(index) ? dynamic_cast<Page*>(m_tabs[index].page) : nullptr;
    }
    void SetTabButtonText(int index, const std::string& text);
    engine::Node* GetTabButtonNode(int index) const;
    static std::string CreateTabPageName(int index);

private:
    static constexpr int kNoTab = -1;

    struct Tab {
        engine::Node* background = nullptr;
        engine::Node* container = nullptr;
        engine::Node* button = nullptr;
        LayerBase* page = nullptr;
    };

    bool isTab(int index) const { return index >= 0 && index < static_cast<int>(m_tabs.size()); }
    void completeContainers(engine::Node* tabsNode);
    void showBackground(int index);
    void createPage(int index);
    void OnTabButtonTouched(int index, const ScreenData* data);

    std::vector<Tab> m_tabs;
    int m_currentTab = 0;
    int m_previousTab = kNoTab;
};
