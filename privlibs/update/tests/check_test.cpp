// The update check without windows: version order, the request as the
// service receives it, reading the reply, the limits of the transfer and
// which pages the check may open.
#include <gtest/gtest.h>

#include <chrono>

#include "basalt/settings.h"
#include "support/testhttpserver.h"
#include "support/updatetesthost.h"
#include "update/httpget.h"
#include "update/updatechecker.h"
#include "update/updateservice.h"
#include "update/versioncompare.h"

using namespace updatetest;

namespace {

struct CheckFixture : testing::Test {
    // Members are built first, the config home and then the host, and the toolkit is ensured
    // afterwards in the body.
    CheckFixture() { commontest::EnsureToolkit(); }
    commontest::ScopedConfigHome home;
    TestUpdateHost host;
};

// Each case is checked in both directions. Parts compare as numbers ("5.1.10" above "5.1.9"),
// missing parts count as zero ("5.1" equals "5.1.0"), and leading zeros are ignored ("5.01.2"
// equals "5.1.2").
TEST(UpdateVersions, ComparePartByPartAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"5.1.10", "5.1.9", 1}, {"5.1.2", "5.1.2", 0}, {"5.1.1", "5.1.2", -1}, {"5.1", "5.1.0", 0},
        {"5.2", "5.1.99", 1},   {"10.0", "9.9.9", 1},  {"5.01.2", "5.1.2", 0}, {"6", "5.9", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(UpdateVersions, OnlyDottedNumbersAreVersions)
{
    std::vector<unsigned long long> parts;
    EXPECT_TRUE(ParseVersion("5.1.10", parts));
    EXPECT_EQ(parts, (std::vector<unsigned long long>{5, 1, 10}));
    // Rejected: empty text, leading, trailing or doubled dots, letters, signs, blanks, and a
    // 19-digit number.
    for (const char* text : {"", "5.", ".5", "5..1", "5.1b", "-5", "+5", "5 .1", "1234567890123456789"})
        EXPECT_FALSE(ParseVersion(text, parts)) << text;
}

TEST_F(CheckFixture, ServerReceivesTheEncodedQuery)
{
    TestHttpServer server(AnswerWith("latestversion=5.1.2\n"));
    UseService(server.BaseAddress());
    // The platform holds a blank, '&', '=', '/' and a non-ASCII letter; any of these, sent raw,
    // could split the query or add to it.
    host.m_platform = wxString::FromUTF8("gtk 6.1&x=y/é");
    UpdateChecker checker("Tarvex Pro 5", "5.1.2", "");
    CheckForUpdate(checker, nullptr);
    // Traced in the expected target: blanks are removed ("gtk 6.1" becomes "gtk6.1"), then '&'
    // becomes %26, '=' becomes %3D, '/' becomes %2F and é becomes %C3%A9; the empty build is still
    // sent as "build=".
    ASSERT_EQ(server.Targets().size(), 1u);
    // Blanks go, then every value is encoded: nothing of a value can add a
    // key of its own.
    EXPECT_EQ(server.Targets()[0],
              "/check.php?product=TarvexPro5&version=5.1.2&build=&platform=gtk6.1%26x%3Dy%2F%C3%A9&lang=en_GB");
    // kAnswerRead rather than kNewerVersion, because the latest version equals the running 5.1.2.
    EXPECT_EQ(checker.m_state, kAnswerRead);
}

// Keys are case-sensitive ("LatestVersion" is ignored), unknown keys are skipped, a later page
// replaces an earlier one, info lines are joined with each ending in a newline, and CRLF and blank
// lines are accepted. An empty reply is kNoAnswer, distinct from kUnusableAnswer.
TEST_F(CheckFixture, ReplyKeysAndLineEnds)
{
    struct Case {
        const char* reply;
        int state;
        const char* latest;
        const char* page;
        const char* info;
    } cases[] = {
        {"latestversion=5.1.2", kAnswerRead, "5.1.2", "", ""},
        {"latestversion=5.1.1", kAnswerRead, "5.1.1", "", ""},
        {"latestversion=5.1.10", kNewerVersion, "5.1.10", "", ""},
        {"info=line one\ninfo=line two\nlatestversion=5.2", kNewerVersion, "5.2", "", "line one\nline two\n"},
        {"page=https://www.quorvane.example/d?a=1&b=2\nlatestversion=5.2", kNewerVersion, "5.2",
         "https://www.quorvane.example/d?a=1&b=2", ""},
        {"latestversion=6\r\n\r\npage=p\r\n", kNewerVersion, "6", "p", ""},
        {"latestversion=6\n\npage=p\n", kNewerVersion, "6", "p", ""},
        {"page=a\npage=b\nupgrade=x\nother=1", kAnswerRead, "", "b", ""},
        {"LatestVersion=9\nfile=f", kAnswerRead, "", "", ""},
        // Not an answer of the service: too short, no key of ours, binary,
        // a version that is no number.
        {"ok", kUnusableAnswer, "", "", ""},
        {"abc", kUnusableAnswer, "", "", ""},
        {"<html><body>Sign in to the network</body></html>", kUnusableAnswer, "", "", ""},
        {"latestversion=5.9\n\x01\x02\x03", kUnusableAnswer, "", "", ""},
        {"latestversion=new!", kUnusableAnswer, "", "", ""},
        {"", kNoAnswer, "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh checker for each case, so no field carries over from the previous reply.
        UpdateChecker checker("Tarvex Pro 5", "5.1.2", "");
        checker.ParseReply(c.reply);
        EXPECT_EQ(checker.m_state, c.state) << c.reply;
        EXPECT_EQ(checker.m_latestVersion, c.latest) << c.reply;
        EXPECT_EQ(checker.m_page, c.page) << c.reply;
        EXPECT_EQ(checker.m_info, c.info) << c.reply;
    }
}

TEST_F(CheckFixture, UnusableReplyChangesNoField)
{
    UpdateChecker checker("Tarvex Pro 5", "5.1.2", "");
    // Valid keys come first and a 0x7f byte comes last; the whole reply is still refused and none
    // of its values are kept.
    checker.ParseReply("latestversion=6\nupgrade=^hello\n\x7f");
    EXPECT_EQ(checker.m_state, kUnusableAnswer);
    EXPECT_TRUE(checker.m_latestVersion.empty());
    EXPECT_TRUE(checker.m_upgrade.empty());
}

TEST_F(CheckFixture, HttpErrorStatusIsNoAnswer)
{
    // The body would read as a newer version, but the 404 status means the body is discarded, so
    // the state is kNoAnswer.
    TestHttpServer server([](const std::string&) {
        HttpAnswer answer;
        answer.status = 404;
        answer.body = "latestversion=9";
        return answer;
    });
    UseService(server.BaseAddress());
    UpdateChecker checker("Tarvex Pro 5", "5.1.2", "");
    CheckForUpdate(checker, nullptr);
    EXPECT_EQ(checker.m_state, kNoAnswer);
    EXPECT_TRUE(checker.m_latestVersion.empty());
}

TEST_F(CheckFixture, ServerThatNeverAnswersTimesOut)
{
    TestHttpServer server([](const std::string&) {
        HttpAnswer answer;
        answer.kind = HttpAnswer::kSilent;
        return answer;
    });
    HttpLimits limits;
    // HttpGet is called directly here, with only the total limit shortened to 700 ms.
    limits.totalTimeoutMs = 700;
    const auto start = std::chrono::steady_clock::now();
    const HttpReply reply = HttpGet(server.BaseAddress() + "check.php", limits);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.outcome, HttpOutcome::kTimedOut);
    // The lower bound leaves 50 ms of slack for timer granularity; the upper bound shows that no
    // longer limit, such as the 15 s connect default, applied.
    EXPECT_GE(took, std::chrono::milliseconds(650));
    EXPECT_LT(took, std::chrono::milliseconds(5000));
}

TEST_F(CheckFixture, HundredMegabyteReplyIsCutOffAtTheCap)
{
    // 100 << 20 is 104,857,600 bytes, far beyond any cap.
    const size_t hundredMB = size_t(100) << 20;
    TestHttpServer server([hundredMB](const std::string&) {
        HttpAnswer answer;
        answer.kind = HttpAnswer::kStream;
        answer.streamBytes = hundredMB;
        return answer;
    });
    UseService(server.BaseAddress());
    UpdateChecker checker("Tarvex Pro 5", "5.1.2", "");
    CheckForUpdate(checker, nullptr);
    // A reply that is cut off at the cap ends as an unusable answer in the checker, not as no
    // answer.
    EXPECT_EQ(checker.m_state, kUnusableAnswer);
    // The transfer ended near the cap, not at the end of the stream (the
    // rest is what the sockets' buffers took in before the close).
    EXPECT_LT(server.BytesStreamed(), size_t(16) << 20);

    // A declared length above the cap stops before the body.
    TestHttpServer declared(AnswerWith(std::string(size_t(1) << 20, 'x')));
    HttpLimits limits;
    // A 1 MiB body, declared by its length, against a 4096-byte cap hits the length check before
    // any of the body is read.
    limits.maxBytes = 4096;
    EXPECT_EQ(HttpGet(declared.BaseAddress(), limits).outcome, HttpOutcome::kTooLarge);
}

TEST_F(CheckFixture, RedirectsOnlyToWebAddresses)
{
    // "/to-web" makes a relative redirect to the same server and is followed; "/to-file" points at
    // file: and is refused by the redirect protocol limit, so the result is kFailed with an empty
    // body.
    TestHttpServer server([](const std::string& target) {
        HttpAnswer answer;
        if (target == "/to-file") {
            answer.status = 302;
            answer.location = "file:///etc/hostname";
        } else if (target == "/to-web") {
            answer.status = 302;
            answer.location = "/final";
        } else {
            answer.body = "latestversion=5.1.2";
        }
        return answer;
    });
    const HttpReply web = HttpGet(server.BaseAddress() + "to-web", HttpLimits());
    EXPECT_EQ(web.outcome, HttpOutcome::kOk);
    EXPECT_EQ(web.body, "latestversion=5.1.2");
    const HttpReply file = HttpGet(server.BaseAddress() + "to-file", HttpLimits());
    EXPECT_EQ(file.outcome, HttpOutcome::kFailed);
    EXPECT_TRUE(file.body.empty());
    // Nothing but http and https is fetched at all.
    EXPECT_EQ(HttpGet("file:///etc/hostname", HttpLimits()).outcome, HttpOutcome::kFailed);
}

TEST_F(CheckFixture, ServiceAddressIsASettingWithTheMakersDefault)
{
    // With no setting the default is used. A stored http address is given a trailing slash, and a
    // value with another scheme, or one that does not parse, falls back to the default.
    EXPECT_EQ(GetUpdateServiceAddress(), kDefaultUpdateService);
    basalt::WriteProductString(kUpdateServiceKey, "http://127.0.0.1:8080/svc");
    EXPECT_EQ(GetUpdateServiceAddress(), "http://127.0.0.1:8080/svc/");
    for (const char* bad : {"file:///tmp/", "ftp://x.example/", "not an address", "javascript:alert(1)"}) {
        basalt::WriteProductString(kUpdateServiceKey, bad);
        EXPECT_EQ(GetUpdateServiceAddress(), kDefaultUpdateService) << bad;
    }
}

TEST_F(CheckFixture, OnlyTheMakersPagesAreOpened)
{
    // The service's own host also counts as the maker's; the case with port 9999 against 8080
    // shows that the port is not compared.
    basalt::WriteProductString(kUpdateServiceKey, "http://127.0.0.1:8080/");
    struct Case {
        const char* page;
        bool allowed;
    } cases[] = {
        {"https://www.quorvane.example/download?v=5.2", true},
        {"http://quorvane.example/", true},
        {"HTTPS://Downloads.Quorvane.Example/x", true},
        {"http://127.0.0.1:8080/get", true},
        {"http://127.0.0.1:9999/other-port-same-host", true},
        {"https://evil.example/quorvane.example", false},
        {"https://www.quorvane.example.evil.example/", false},
        {"https://www.quorvane.example@evil.example/", false},
        {"https://evilquorvane.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://www.quorvane.example/", false},
        {"www.quorvane.example/download", false},
        {"https://www.quorvane.example/a b", false},
        {"-https://www.quorvane.example/", false},
    };
    // The host must be the maker's domain itself or a subdomain of it: a look-alike suffix, the
    // domain inside a path, or the domain as userinfo before '@' fails. The scheme is
    // case-insensitive, and an address with no scheme, a blank, or a leading '-' is refused.
    for (const Case& c : cases) {
        wxString normalised;
        EXPECT_EQ(IsMakerPageAddress(c.page, normalised), c.allowed) << c.page;
    }
}

} // namespace
