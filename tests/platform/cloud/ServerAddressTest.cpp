/*
 * Checks that parsing lowercases the host, fills in port 80 for ws, 443 for wss and the path `/`,
 * and strips the brackets from an IPv6 host, which url() puts back.
 */
#include "platform/cloud/ServerAddress.h"

#include <gtest/gtest.h>

using cloud::ServerAddress;

TEST(ServerAddress, ReadsWebSocketUrlsAndNothingElse)
{
    EXPECT_EQ(ServerAddress::parse("ws://Example.COM").url(), "ws://example.com:80/");
    EXPECT_EQ(ServerAddress::parse("wss://example.com/game").url(), "wss://example.com:443/game");
    EXPECT_EQ(ServerAddress::parse("ws://[::1]:7460").host, "::1");
    EXPECT_EQ(ServerAddress::parse("wss://[::1]").url(), "wss://[::1]:443/");
    for (const char* url :
         {"", "example.com", "http://example.com", "ws://", "ws://a:", "ws://a:70000", "ws://me@a", "ws://a/ b"})
        EXPECT_THROW(ServerAddress::parse(url), std::runtime_error) << url;
}
