#pragma once

#include "game/data/ItemIndex.h"
#include "game/record/LeagueKind.h"
#include "game/record/LeagueSeasonDb.h"

#include <map>
#include <memory>
#include <set>
#include <string>

struct CouponDb {
    std::map<ItemIndex, int> item_set; // what it grants
    std::set<std::string> user_list;   // who may redeem it; empty for anybody
    int time_limit = 0;
    int remained_amount = 0; // redemptions left
};

struct MailboxDb {
    std::string title;
    std::string desc;
    int send_date = 0;
    int expire_date = 0;
    std::map<ItemIndex, int> item_set; // what it grants
    std::set<std::string> user_list;   // who receives it; empty for everybody
    bool visible = false;              // hidden mails are shown to operators only
    bool expired = false;              // as of the moment it was read; not stored

    bool isAddressedTo(const std::string& userId) const { return user_list.empty() || user_list.contains(userId); }
};

struct NoticeDb {
    int type = -1;
    std::string title;
    std::string desc;
    int send_date = 0;
    int expire_date = 0;
    bool visible = false;
};

// What the client knows of the data that all players share. Coupons, mails and notices are shared pointers so that
// a screen may keep one while its map is read anew.
struct ServerDb {
    bool commonLoaded = false;
    int version = -1;                                 // the newest released version code
    std::map<std::string, std::string> recentMailbox; // by language, the code of the newest mail to everybody
    std::map<std::string, std::string> recentNotice;  // by language, the code of the newest visible notice
    std::set<std::string> eventNames;                 // the events running now

    // By code; mails and notices in the player's language.
    std::map<std::string, std::shared_ptr<CouponDb>> coupons;
    std::map<std::string, std::shared_ptr<MailboxDb>> mailboxes;
    std::map<std::string, std::shared_ptr<NoticeDb>> notices;

    // Per league kind: the current season, and the old season that was read last.
    LeagueCurrentSeasonDb leagueRankCurrentSeason;
    int leagueRankOldSeasonNo = 0;
    std::map<LeagueType, LeagueOldSeasonDb> leagueRankOldSeasons;
    LeagueCurrentSeasonDb leagueInfiniteCurrentSeason;
    int leagueInfiniteOldSeasonNo = 0;
    std::map<LeagueType, LeagueOldSeasonDb> leagueInfiniteOldSeasons;

    LeagueCurrentSeasonDb& currentSeason(LeagueKind kind)
    {
        return kind == LeagueKind::Rank ? leagueRankCurrentSeason : leagueInfiniteCurrentSeason;
    }
    int& oldSeasonNo(LeagueKind kind)
    {
        return kind == LeagueKind::Rank ? leagueRankOldSeasonNo : leagueInfiniteOldSeasonNo;
    }
    std::map<LeagueType, LeagueOldSeasonDb>& oldSeasons(LeagueKind kind)
    {
        return kind == LeagueKind::Rank ? leagueRankOldSeasons : leagueInfiniteOldSeasons;
    }
};
