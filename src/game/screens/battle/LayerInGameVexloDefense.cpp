@inc LayerInGameVexloDefense EnemyDetail CUnitBase GameRuleBase PlayerUnitVexloDefense CTilemapInfo InGameObjectInfo CharacterManager InGameInfo TutorialManager UserInfoManager PhotonManager CEnv LayerManager EnemyType

REGISTER_SCENE_LAYER(LayerInGameVexloDefense);

L::LayerInGameVexloDefense()
    : LayerBase("in_game/in_game.csb", {.tutorialInput = true, .touches = ScreenOptions::Touches::AllAtOnce, .keys = true}),
      inGameInfo(UserInfoManager::getInGameInfo()), maxEliteEnemyCount(kEliteEnemyCount)
{
    if (inGameInfo->gameMode != GameMode::Pvp)
        return;
    m_sceneFile = "in_game/in_game_pvp.csb";
    photonManager = UserInfoManager::getPhotonManager();
    // Every player may have all their elites on this board at once.
    maxEliteEnemyCount *= static_cast<int>(photonManager->getAllPlayerDatas().size());
}

L::~LayerInGameVexloDefense()
{
    releaseGame();
}

LayerInGameVexloDefense* L::current()
{
    return dynamic_cast<LayerInGameVexloDefense*>(GetMainLayer());
}

// Units and their records own each other, and the managers hold the rule and the board. All of them point into this
// screen's nodes, so they have to go before those do.
void L::releaseGame()
{
    if (!gameRule)
        return;
    TutorialManager::getInstance()->setLayerInGame(nullptr);
    gameRule->setLayerInGame(nullptr);
    for (const auto& [kind, unit] : objects)
        unit->getObjectInfo()->unit.reset();
    if (player)
        player->getObjectInfo()->unit.reset();

    // The next battle may have begun to load before this screen went.
    CEnv* env = CEnv::getInstance();
    if (env->getGameRule() != gameRule)
        return;
    env->setGameRule(nullptr);
    env->tilemapInfo->unloadTmx();
    UserInfoManager::getCharacterManager()->setPlayerUnit(nullptr);
}

bool L::isTutorialRunning()
{
    return TutorialManager::getInstance()->IsTutorialInProcessing();
}

bool L::runsOut(float& timer, float dt)
{
    if (timer <= 0)
        return false;
    timer -= dt;
    return timer <= 0;
}

bool L::isOnField(const CUnitBase& enemy)
{
    return enemy.isActionReady() && enemy.getObjectInfo()->enemyDetail->alive;
}
