/*
 * Checks which e-mail addresses and passwords the two login rules accept, mostly at the edges of
 * what they allow.
 */
#include "game/screens/login/CredentialRules.h"

#include <gtest/gtest.h>

TEST(CredentialRules, EmailNeedsOneAtSignADomainAndAnEnding)
{
    for (const char* email : {"a@b.co", "@bc.de", "first.last@mail.example.org"})
        EXPECT_TRUE(isAcceptableEmail(email)) << email;
    for (const char* email : {"", "@b.co", "ab@.com", "ab@cd.e", "a_b@c.de", "a@b@c.de", "abc.def", "a.b@cdef"})
        EXPECT_FALSE(isAcceptableEmail(email)) << email;

    // With the five characters of the domain part this makes 40, the longest address accepted; the
    // next line has 41.
    EXPECT_TRUE(isAcceptableEmail(std::string(35, 'a') + "@b.co"));
    EXPECT_FALSE(isAcceptableEmail(std::string(36, 'a') + "@b.co"));
}

TEST(CredentialRules, PasswordIsEightToFifteenLettersAndDigits)
{
    // Eight and fifteen characters, both ends of the range.
    for (const char* password : {"abcd1234", "ABCDEFGHIJ12345"})
        EXPECT_TRUE(isAcceptablePassword(password)) << password;
    for (const char* password : {"abc1234", "ABCDEFGHIJ123456", "abcd-1234", "비밀번호"})
        EXPECT_FALSE(isAcceptablePassword(password)) << password;
}
