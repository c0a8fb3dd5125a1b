#include "game/online/AdmobBridge.h"

#include "game/core/DebugLog.h"
#include "game/online/MyAdMobListener.h"

using device::PluginAdMob;

AdmobBridge::AdmobBridge() = default;

AdmobBridge::~AdmobBridge()
{
    removeListener();
}

void AdmobBridge::init()
{
    PluginAdMob::init();
}

void AdmobBridge::setListener()
{
    if (m_listener)
        return;
    m_listener = std::make_unique<MyAdMobListener>();
    PluginAdMob::setListener(m_listener.get());
}

MyAdMobListener* AdmobBridge::getListener() const
{
    return dynamic_cast<MyAdMobListener*>(PluginAdMob::getListener());
}

void AdmobBridge::removeListener()
{
    PluginAdMob::removeListener();
    m_listener.reset();
}

std::string AdmobBridge::getVersion() const
{
    return PluginAdMob::getVersion();
}

void AdmobBridge::cache()
{
    debugLog(DebugLogType::Detail, SubDebugLogType::ADMOB, "cache (%s)", m_adName.c_str());
    PluginAdMob::cache(m_adName);
}

bool AdmobBridge::isAvailable() const
{
    const bool available = PluginAdMob::isAvailable(m_adName);
    debugLog(DebugLogType::Notice, SubDebugLogType::ADMOB, "isAvailable %s", available ? "true" : "false");
    return available;
}

void AdmobBridge::show()
{
    PluginAdMob::show(m_adName);
}
