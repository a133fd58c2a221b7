#include <gtest/gtest.h>

#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"

using namespace engine;

namespace {

struct Job {
    std::string clientName;
    int bodyCount = 0;
    bool isCompleted = false;
    static void Reflect(TypeBuilder<Job>& t) {
        t.Field("clientName", &Job::clientName).Field("bodyCount", &Job::bodyCount).Field("isCompleted", &Job::isCompleted);
    }
};

class StoredListTest : public testing::Test {
protected:
    void SetUp() override {
        Settings::Close();
        Settings::DeleteAll();
    }
};

TEST_F(StoredListTest, SavesCompactJsonWithMembersInDeclarationOrder) {
    StoredList::Save<Job>("Jobs", {{"Ann Lee", 2, true}, {"Bo", 1, false}});
    EXPECT_EQ(Settings::GetString("Jobs"),
              R"({"list":[{"clientName":"Ann Lee","bodyCount":2,"isCompleted":true},{"clientName":"Bo","bodyCount":1,"isCompleted":false}]})");
    auto back = StoredList::Load<Job>("Jobs");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].clientName, "Ann Lee");
    EXPECT_TRUE((*back)[0].isCompleted);
}

TEST_F(StoredListTest, BadStoredTextsGiveNoList) {
    const char* bad[] = {"not json", "[1,2,3]", R"({"items":[]})", R"({"list":5})", R"({"list":[{"bodyCount":"two"}]})"};
    for (const char* text : bad) {
        Settings::SetString("Jobs", text);
        std::string why;
        EXPECT_FALSE(StoredList::Load<Job>("Jobs", &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    Settings::DeleteKey("Jobs");
    EXPECT_FALSE(StoredList::Load<Job>("Jobs"));
}

}  // namespace
