#include "platform/cloud/PrivateFile.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"
#include "service/store/SqlConnection.h"
#include "service/support/Deployment.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

using service::Service;

namespace {

class Store : public testing::Test {
protected:
    Deployment scratch{Topology::Embedded};
    const std::string file = scratch.folder() + "/own.sqlite";
};

TEST_F(Store, IsSeededOnlyOnce)
{
    Service({file}).write("/server/notice", {});
    EXPECT_TRUE(Service({file}).read("/server/notice").is_null());
}

TEST_F(Store, AFileThatCannotBeUsedIsReportedAndLeftAlone)
{
    Service({file}).write("/users/me/gold", 1);
    const std::string sound = cloud::readPrivateFile(file).value();
    service::SqlConnection::open(file)->define("UPDATE schema_version SET version = version + 1");
    const std::string newer = cloud::readPrivateFile(file).value();

    constexpr size_t kPage = 4096;
    const std::string unusable[] = {"not a database, but a letter of some length", sound.substr(0, sound.size() / 2),
                                    std::string(sound).replace(2 * kPage, kPage, kPage, 'x'), newer};
    for (const std::string& content : unusable) {
        cloud::writePrivateFile(file, content);
        EXPECT_THROW(Service({file}), service::StoreError);
        EXPECT_TRUE(cloud::readPrivateFile(file) == content);
    }
}

TEST_F(Store, AFullDiskFailsTheWriteAndLosesNothing)
{
    std::string complaint;
    service::Environment environment;
    environment.log = [&](auto severity, const std::string& line) {
        if (severity == service::Environment::Severity::Error)
            complaint = line;
    };
    Service service({file, {}, environment});
    TestClient me(std::make_shared<service::EmbeddedTransport>(service));
    me.signIn();
    ASSERT_EQ(me.set(me.home() + "/gold", "1"), 0);

    rlimit normal{};
    getrlimit(RLIMIT_FSIZE, &normal);
    const rlimit full{std::filesystem::file_size(file + "-wal") + 10'000, normal.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    const std::string update = R"({"gold": 2, "diary": ")" + std::string(100'000, 'x') + R"("})";
    const int error = me.update(me.home(), update);
    const std::string afterwards = me.get(me.home());
    setrlimit(RLIMIT_FSIZE, &normal);

    EXPECT_EQ(error, firebase::database::kErrorOperationFailed);
    EXPECT_EQ(afterwards, R"({"gold":1})");
    EXPECT_NE(complaint.find(file), std::string::npos);
    EXPECT_EQ(me.update(me.home(), update), 0);
}

} // namespace
