#include "game/screens/equipment/GachaResultPopup.h"

#include "game/data/DataItem.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "game/widgets/UiUtil.h"
#include "platform/engine/timeline/Timeline.h"

namespace {

constexpr int kBoxArtCount = 2;
constexpr int kFirstRevealAnimation = 2;

std::string silhouettePath(std::string picture)
{
    if (const size_t at = picture.rfind(".png"); at != std::string::npos)
        picture.insert(at, "_fx");
    return picture;
}

} // namespace

void GachaResultPopup::SetupKanvoScene()
{
    onClick("auto_back", [this] { closeAnimated(); });
    m_sparkles.bind(this);
    m_shine = GetActionTimelineByName("csb_shine_fx");
}

void GachaResultPopup::showBox(const engine::Node* cell, int shopSection, ItemIndex index, ItemRank rank)
{
    const engine::Node* box = requireChild(cell, "node_equipbox");
    const int shownArt = shopSection == kEpicBoxSection ? 1 : 0;
    for (int art = 0; art < kBoxArtCount; ++art) {
        setChildVisible(box, formatText("box_%d", art), art == shownArt);
        setChildVisible(box, formatText("fx_%d", art), art == shownArt);
    }

    const auto record = requireItemRecord(index);
    if (!record)
        return;
    const engine::Node* item = requireChild(cell, "node_equipment");
    const std::string picture = itemPicturePath(*record, rank);
    setChildImage(item, "item_icon", picture);
    setChildImage(item, "item_icon_fx", silhouettePath(picture));
    setChildImage(item, "img_rank", UiUtil::getItemRankBgPath(rank));
    showItemTitle(item, *record, rank);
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

void GachaResultPopup::reveal(int box)
{
    if (box == m_boxCount) {
        setBackKeyEnabled(true);
        Play("loop", true);
        onRevealEnded();
        return;
    }
    playSound("fusion_end.mp3");
    playBlocking(formatText("show%d", kFirstRevealAnimation + box), [this, box] { reveal(box + 1); });
}

void GachaResultPopup::OnHide()
{
    Stop();
    m_shine->stop();
    m_sparkles.stop();
    postMessage("item_get_layer_is_closed");
}
