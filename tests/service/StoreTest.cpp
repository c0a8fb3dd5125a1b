#include "platform/cloud/PrivateFile.h"
#include "service/EmbeddedTransport.h"
#include "service/Service.h"
#include "service/store/SqlConnection.h"
#include "service/store/StoreWorker.h"
#include "service/support/Deployment.h"
#include "service/support/TestClient.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <future>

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

// What the jobs keep beside the store, such as the quota's counts, is told to forget each transaction that did not
// commit, before the jobs of that batch run again one by one.
TEST_F(Store, EachRollbackIsToldBeforeTheJobsRunAgain)
{
    using Access = service::SqlConnection::Access;
    service::Environment environment;
    environment.log = [](auto, const std::string&) {};
    service::StoreWorker worker(file, environment);
    std::vector<std::string> seen;
    worker.onRollback([&] { seen.emplace_back("rollback"); });

    std::promise<void> gate;
    std::promise<void> failed;
    worker.post({Access::Write, [future = gate.get_future().share()](service::Store&) {
                     future.wait();
                     return service::StoreWorker::AfterCommit();
                 }});
    worker.post({Access::Write, [&](service::Store&) {
                     seen.emplace_back("write");
                     return service::StoreWorker::AfterCommit();
                 }});
    worker.post(
        {Access::Write,
         [](service::Store&) -> service::StoreWorker::AfterCommit { throw service::StoreError("the disk is full"); },
         [&](const service::StoreError&) { failed.set_value(); }});
    gate.set_value();
    failed.get_future().wait();
    EXPECT_EQ(seen, (std::vector<std::string>{"write", "rollback", "write", "rollback"}));
}

} // namespace
