#pragma once

#include "game/versus/VexloTowerMini.h"
#include "platform/engine/scene/Geometry.h"

#include <memory>
#include <set>
#include <vector>

namespace engine {
class Node;
namespace ui {
class ImageView;
class LoadingBar;
} // namespace ui
} // namespace engine
class CSpriteAnimation;
class LayerInGameInterface;
struct InGameObjectInfo;
struct RealtimePlayerData;
enum class CharacterType : int;
enum class DamageType : int;
enum class EnemySkillType : int;

// The small copy of one opponent's board in a PvP game. It does not play: it only draws what the opponent's events
// report. Towers appear on their slots as they are built; an enemy that the opponent summons walks the stage's path
// on this board's own clock, at the speed reported, until the opponent reports its death. In minimap mode towers and
// enemies are dots and marks; otherwise they are small pictures with gauges. Everything is made when the board is
// set up and reused afterwards.
//
// PlayerUnitPvp.cpp holds the board and its towers, PlayerUnitPvpEnemies.cpp the enemies, the minimap mode and the
// damage effects.
class PlayerUnitPvp {
public:
    using TowerPtr = std::shared_ptr<VexloTowerMini>;

    static constexpr int kTowerCount = 60;

    // One enemy mark.
    struct MinimapEnemy {
        float speed = 1;
        bool active = false;
        engine::Vec2 position;
        engine::Node* container = nullptr;
        engine::ui::ImageView* minimapMark = nullptr;
        engine::ui::ImageView* unitImage = nullptr;
        engine::ui::ImageView* boosterImage = nullptr;
        engine::Node* unitNode = nullptr;
        engine::ui::ImageView* hpBackground = nullptr;
        engine::ui::LoadingBar* hpGauge = nullptr;
        engine::Vec2 backgroundOffset;
        engine::Vec2 gaugeOffset;
        const std::vector<engine::Vec2>* path = nullptr;
        engine::Vec2 target;
        engine::Vec2 direction;
        float previousDistance2 = 0;
        int nextPointIndex = 0;
        int pointCount = 0;
        engine::Node* aura = nullptr; // elites and the boss
    };
    using EnemyPtr = std::shared_ptr<MinimapEnemy>;

    explicit PlayerUnitPvp(engine::Node* boardNode);
    virtual ~PlayerUnitPvp();

    void setPlayer(int actorNo);
    void init();
    int getPlayer() const { return m_actorNo; }

    // Whether what an opponent reports fits this board: a slot and kind, a pool place and enemy key, a pool place and
    // enemy class.
    bool canBuildTower(int slot, int kind) const;
    bool canSummonEnemy(int poolIndex, int enemyKey) const;
    bool canUpdateEnemy(int poolIndex, int enemyType) const;

    // --- Towers
    void buildTower(int slot, int kind, bool elite);
    void onTowerBuildAniEnded(int slot);
    bool autoUpdate(float dt);
    void updateAllTowers(float dt);
    void changeTowerType(const TowerPtr& tower, CharacterType kind);
    void reloadTowerToElite(const TowerPtr& tower);
    void stunTower(const TowerPtr& tower, float seconds);
    void debuffTower(const TowerPtr& tower, EnemySkillType skill, float value);
    void playDebuffFx(const TowerPtr& tower);
    void stopDebuffFx(const TowerPtr& tower);
    void releaseDebuffedTowers(const std::set<TowerPtr>& towers, EnemySkillType skill);
    void updateBossDebuffSkill(float dt);
    int getMaxRealTowerCount() const { return m_towerCount; }
    void beginAction() { m_running = true; }
    // The opponent plays these on its own board.
    void loadWeapons() {}
    void revivePlayer() {}
    void useSkill(int /*skill*/) {}
    void unuseSkill(int /*skill*/) {}
    void setAllEnemyInvincibile(float /*seconds*/) {}
    const std::vector<TowerPtr>& getTowers() const { return m_towers; }

    // --- Enemies
    void summonEnemy(int poolIndex, int enemyKey, int hpType, float speedWeight);
    void updateEnemy(int poolIndex, int enemyType, float hpPercent, bool alive);
    void updateAllEnemies(float dt);
    void setMinimapEnabled(bool enabled);
    bool isMinimapEnabled() const { return m_minimapMode; }
    // The pools of an enemy class: normal, elite, boss. Empty for another class.
    const std::vector<EnemyPtr>& getEnemyPool(int enemyType) const;
    const std::vector<engine::Vec2>& getPath() const { return m_path; }
    engine::Vec2 getEnemyStartPoint() const { return m_enemyStartPoint; }

    // --- Damage effects
    void loadDamageTexts();
    void showDamageEffect(const std::shared_ptr<InGameObjectInfo>& target, DamageType type, int amount,
                          engine::Vec2 position);
    std::shared_ptr<CSpriteAnimation> getNextDamageFx(DamageType type);

    void setPosition(engine::Vec2 position);
    void setPosition(float x, float y) { setPosition({x, y}); }
    engine::Vec2 getPosition() const;

private:
    struct DamagePool {
        std::vector<std::shared_ptr<CSpriteAnimation>> effects;
        int cursor = 0;
    };

    // The picture number of a kind's towers: that of the weapon that the opponent has for the kind.
    int pictureNumberOf(int kind) const;
    void loadTowers();
    void dressTower(VexloTowerMini& tower) const;
    void initVariables();
    void loadEnemies();
    EnemyPtr makeEnemy(int enemyType, engine::Node* sample);
    static void aimAt(MinimapEnemy& enemy, engine::Vec2 target);
    void showEnemy(MinimapEnemy& enemy) const;
    static void placeEnemy(MinimapEnemy& enemy);
    DamagePool* damagePoolOf(DamageType type);

    int m_actorNo = -1;
    std::shared_ptr<RealtimePlayerData> m_player;
    int m_towerCount = 0;
    std::vector<TowerPtr> m_towers;
    DamagePool m_fireFxs;
    DamagePool m_iceFxs;
    DamagePool m_stormFxs;
    DamagePool m_healFxs;
    LayerInGameInterface* m_screen = nullptr;
    engine::Node* m_boardNode;
    bool m_towersLoaded = false;
    bool m_running = false;
    bool m_minimapMode = true;
    engine::Vec2 m_enemyStartPoint;
    std::vector<engine::Vec2> m_path;
    std::vector<EnemyPtr> m_normalEnemies;
    std::vector<EnemyPtr> m_eliteEnemies;
    std::vector<EnemyPtr> m_boss;
    std::vector<EnemyPtr> m_allEnemies;
};
