/*
 * Checks that reading JSON into a reflected struct tolerates missing and unknown members, rejects
 * wrong types without changing the target, and gets back what ToJson wrote, with Reflect naming
 * the fields at both levels of a nested record.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"

using namespace engine;

namespace {

struct Inner {
    int a = 1;
    static void Reflect(TypeBuilder<Inner>& t) { t.Field("a", &Inner::a); }
};

struct Record {
    std::string name = "none";
    int coins = 5;
    bool done = false;
    std::vector<Inner> items;
    static void Reflect(TypeBuilder<Record>& t) {
        t.Field("name", &Record::name).Field("coins", &Record::coins).Field("done", &Record::done).Field("items", &Record::items);
    }
};

TEST(JsonRecord, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    Record r;
    std::string err;
    ASSERT_TRUE(JsonRecord::FromJson(R"({"coins": 9, "extra": [1,2], "items":[{}, {"a":4}]})", r, &err)) << err;
    EXPECT_EQ(r.name, "none");
    EXPECT_EQ(r.coins, 9);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].a, 1);
    EXPECT_EQ(r.items[1].a, 4);
}

TEST(JsonRecord, ErrorsLeaveTheTargetUntouched) {
    // These fail in turn as cut-off text, an array where the record's object belongs, a string for
    // an int, and a bool for an int inside a list element.
    const char* bad[] = {"{\"coins\": ", "[1,2]", R"({"coins":"many"})", R"({"items":[{"a":true}]})"};
    for (const char* text : bad) {
        Record r;
        // 42 is not the default 5, so resetting the record before failing would show up as well.
        r.coins = 42;
        std::string err;
        EXPECT_FALSE(JsonRecord::FromJson(text, r, &err)) << text;
        EXPECT_FALSE(err.empty()) << text;
        EXPECT_EQ(r.coins, 42) << text;
    }
}

TEST(JsonRecord, RoundTrip) {
    Record r;
    // The inner quotes survive only if writing escapes them and reading undoes it.
    r.name = "Ann \"the\" cleaner";
    r.done = true;
    r.items = {Inner{7}};
    Record back;
    ASSERT_TRUE(JsonRecord::FromJson(JsonRecord::ToJson(r), back));
    EXPECT_EQ(back.name, r.name);
    EXPECT_TRUE(back.done);
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0].a, 7);
}

}  // namespace
