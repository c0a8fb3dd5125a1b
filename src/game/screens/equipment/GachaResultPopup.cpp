/*
 * Opens equipment boxes as a chain of blocking animations: OnEnter plays their arrival, and reveal
 * then goes from box to box, each step started by the end of the one before. The back key is off
 * from the start of the chain until the last box is open and the idle loop begins. Setup creates
 * the cells and finds the shine timeline, so it must come before showBox and OnHide.
 */
#include "game/screens/equipment/GachaResultPopup.h"

#include "game/data/DataItem.h"
#include "game/data/UiUtil.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"

namespace {

constexpr int kBoxArtCount = 2;
constexpr int kFirstRevealAnimation = 2;

// Puts "_fx" before the last ".png", so "sword.png" becomes "sword_fx.png". A path without that
// ending comes back unchanged.
std::string silhouettePath(std::string picture)
{
    if (const size_t at = picture.rfind(".png"); at != std::string::npos)
        picture.insert(at, "_fx");
    return picture;
}

} // namespace

void GachaResultPopup::SetupKanvoScene()
{
    // Only this way of closing tells that the popup has closed: the back key hides it at once, and says nothing.
    onClick("auto_back", [this] {
        playBlocking("close", [this] {
            postMessage("item_get_layer_is_closed");
            HidePopup(this, true);
        });
    });
    if (m_boxCount == 1) {
        gachaItemUis.emplace_back(this);
    } else {
        for (int box = 0; box < m_boxCount; ++box)
            gachaItemUis.emplace_back(find(formatText("node_item_%d", box)));
    }
    m_sparkles.bind(this);
    m_shine = GetActionTimelineByName("csb_shine_fx");
}

GachaResultPopup::GachaItemUi::GachaItemUi(const engine::Node* cell)
{
    const engine::Node* box = requireChild(cell, "node_equipbox");
    for (int art = 0; art < kBoxArtCount; ++art) {
        boxes[art] = requireChild(box, formatText("box_%d", art));
        boxFx[art] = requireChild(box, formatText("fx_%d", art));
    }
    itemPanel = requireChild(cell, "node_equipment");
    itemIconFx = requireChild<engine::ui::ImageView>(itemPanel, "item_icon_fx");
    itemIcon = requireChild<engine::ui::ImageView>(itemPanel, "item_icon");
    imgRank = requireChild<engine::ui::ImageView>(itemPanel, "img_rank");
}

void GachaResultPopup::GachaItemUi::showBox(int shopSection, ItemIndex index, ItemRank rank) const
{
    // Every section but kEpicBoxSection gets art 0.
    const int shownArt = shopSection == kEpicBoxSection ? 1 : 0;
    // Both arts are set, one to visible and the other to hidden, so a cell filled again for
    // another section does not show two boxes at once.
    for (int art = 0; art < kBoxArtCount; ++art) {
        for (engine::Node* node : {boxes[art], boxFx[art]}) {
            if (node)
                node->setVisible(art == shownArt);
        }
    }

    const auto record = requireItemRecord(index);
    if (!record)
        return;
    const std::string picture = itemPicturePath(*record, rank);
    const auto show = [](engine::ui::ImageView* image, const std::string& path) {
        if (image)
            image->setPicture(path);
    };
    show(itemIcon, picture);
    // Derived from the picture chosen for the rank, so the silhouette matches the icon that it
    // belongs to.
    show(itemIconFx, silhouettePath(picture));
    show(imgRank, UiUtil::getItemRankBgPath(rank));
    showItemTitle(itemPanel, *record, rank);
}

void GachaResultPopup::OnEnter()
{
    m_sparkles.start();
    playSound("fusion_begin.mp3");
    setBackKeyEnabled(false);
    playBlocking("show", [this] {
        onRevealBegan();
        reveal(0);
    });
}

// Takes the number of the box to open next. With two boxes, reveal(0) plays "show2", reveal(1)
// plays "show3", and reveal(2) equals the count and ends the chain by giving the back key back.
void GachaResultPopup::reveal(int box)
{
    if (box == m_boxCount) {
        setBackKeyEnabled(true);
        Play("loop", true);
        onRevealEnded();
        return;
    }
    playSound("fusion_end.mp3");
    // The callback runs after this call has returned, so box is captured by value.
    playBlocking(formatText("show%d", kFirstRevealAnimation + box), [this, box] { reveal(box + 1); });
}

void GachaResultPopup::OnHide()
{
    Stop();
    m_shine->stop();
    m_sparkles.stop();
}
