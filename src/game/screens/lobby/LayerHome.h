#pragma once

#include "game/screens/lobby/LayerTabControl.h"
#include "game/shell/home/AssetDisplays.h"

// The base screen of the out-game scene: five pages (shop, equipment, play, abilities, achievements) chosen from a
// menu at the bottom, under the player's level and assets. Every other out-game screen is a popup over it.
class LayerHome : public LayerTabControl {
public:
    using PageCreator = LayerBase* (*)(LayerHome* home);

    LayerHome();

    // See REGISTER_HOME_PAGE.
    static bool RegisterPage(OutgameMenuType page, PageCreator creator);

    void SetupKanvoScene() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;
    void OnAniEnded(const std::string& name) override;
    bool HandleMessage(const MessagePtr& message) override;
    void OnEnter() override;
    void OnHide() override;
    void onKeyReleased(engine::Key key) override;

    void OnTabPageOpened(int index) override;
    LayerBase* AddTabPage(int index, engine::Node* container) override;
    bool CheckTabButtonTouchable(int index) override;

    // Selects a menu button and has the page in front slide over to that button's page.
    void onButtonMenu(HomeMenuType menu);
    void onButtonAsset(AssetUiType asset);
    void setMenuStateToSelected(HomeMenuType menu);
    void setMenuStateToNormal(HomeMenuType menu);

    void updateUserLevel() { m_assets.updateLevel(); }
    void updateAsset() { m_assets.updateAssets(); }
    void updateTicketTime() { m_assets.updateTicketTime(); }
    void updateTicketCount(float /*dt*/) { updateTicketTime(); }
    void updateNewMarkOnBottomMenu(HomeMenuType menu);

    static int ConvertToTabIndex(OutgameMenuType page);
    static OutgameMenuType ConvertToPageType(int index);
    engine::ui::ImageView* getBgImage() const { return m_background; }

private:
    struct HomeMenuUi {
        engine::Node* pressedPart = nullptr;
        engine::Node* label = nullptr;
        engine::Node* icon = nullptr;
        engine::Node* newMark = nullptr;
        engine::Node* selectedBackground = nullptr;
        engine::Vec2 selectedIconPosition;
    };

    void bindMenu(HomeMenuType menu);
    void showMenuState(HomeMenuType menu, bool selected);
    void onButtonTouchEvent(engine::ui::TouchPhase phase, HomeMenuType menu);
    void offerNewVersion();

    engine::ui::ImageView* m_background = nullptr;
    AssetDisplays m_assets;
    std::array<HomeMenuUi, kHomeMenuCount> m_menuUis;
    HomeMenuType m_selectedMenu = HomeMenuType::None;
};

// At file level in a page's source file: `REGISTER_HOME_PAGE(LayerLobby, OutgameMenuType::Play);`. The page derives
// from LayerHomePageBase and is constructed from the home screen.
#define REGISTER_HOME_PAGE(Class, page)                                                                                \
    [[maybe_unused]] static const bool k##Class##Registered =                                                          \
        LayerHome::RegisterPage(page, [](LayerHome* home) -> LayerBase* { return createScreen<Class>(home); })
