/*
 * Saves lists of records as JSON text in Settings, reads them back, and holds the two ways of
 * reading such a text against each other. The comparison tests send each text through
 * detail::ReadStoredListQuickly, then StoredList::FromTextCarefully, then StoredList::FromText,
 * and check the results against the flags of the case. The careful reader's answer is the
 * yardstick for the other two. Settings is reached by static calls, so the fixture empties it
 * before each test, and the names of Kind are registered before a text that spells one is read.
 */
#include <gtest/gtest.h>

#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"

using namespace engine;

namespace {

struct Job {
    std::string clientName;
    int bodyCount = 0;
    bool isCompleted = false;
    // The strings are the keys in the stored text, and the first test expects them in the order of
    // these calls. Renaming a key or moving a call changes what that test has to expect.
    static void Reflect(TypeBuilder<Job>& t) {
        t.Field("clientName", &Job::clientName).Field("bodyCount", &Job::bodyCount).Field("isCompleted", &Job::isCompleted);
    }
};

class StoredListTest : public testing::Test {
protected:
    // Whatever one test stores would still be there for the next, so each starts with no keys.
    void SetUp() override {
        Settings::Close();
        Settings::DeleteAll();
    }
};

TEST_F(StoredListTest, SavesCompactJsonWithMembersInDeclarationOrder) {
    StoredList::Save<Job>("Jobs", {{"Ann Lee", 2, true}, {"Bo", 1, false}});
    // The stored text is compared byte for byte: a blank, another key order or a flag written as 1
    // would fail here, though Load might still read the list.
    EXPECT_EQ(Settings::GetString("Jobs"),
              R"({"list":[{"clientName":"Ann Lee","bodyCount":2,"isCompleted":true},{"clientName":"Bo","bodyCount":1,"isCompleted":false}]})");
    auto back = StoredList::Load<Job>("Jobs");
    ASSERT_TRUE(back);
    // This has to stop the test on failure, because the lines below index the first record.
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].clientName, "Ann Lee");
    EXPECT_TRUE((*back)[0].isCompleted);
}

TEST_F(StoredListTest, BadStoredTextsGiveNoList) {
    // Each text fails one layer further in: no JSON at all, an array where the outer object
    // belongs, an object without "list", a "list" that is no array, and a record whose member has
    // the wrong type.
    const char* bad[] = {"not json", "[1,2,3]", R"({"items":[]})", R"({"list":5})", R"({"list":[{"bodyCount":"two"}]})"};
    for (const char* text : bad) {
        Settings::SetString("Jobs", text);
        // Declared inside the loop so that a reason left by the text before cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(StoredList::Load<Job>("Jobs", &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    // A key that is not there gives no list either, and the reason argument may be left out.
    Settings::DeleteKey("Jobs");
    EXPECT_FALSE(StoredList::Load<Job>("Jobs"));
}

// The values count from 0, so the stored number 1 is Large. The names given to
// RegisterEnumSequence go by position and have to follow this order.
enum class Kind { Small, Large };

// A record with a member of every kind the stored lists carry, a nested one included.
struct Entry {
    std::string name;
    int count = 0;
    bool done = false;
    Kind kind = Kind::Small;
    std::vector<int> tags;
    static void Reflect(TypeBuilder<Entry>& t) {
        t.Field("name", &Entry::name).Field("count", &Entry::count).Field("done", &Entry::done).Field("kind", &Entry::kind).Field("tags", &Entry::tags);
    }
    // Compares member by member, tags included, which lets whole lists go into one EXPECT_EQ. A
    // member added later is compared without further work, but is read from the text only once
    // Reflect names it.
    bool operator==(const Entry&) const = default;
};

// The one-pass reader takes the plain form and gives every other text to the document parser:
// where it reads a list, the parser reads the same one; where it gives up, the parser's answer
// (a list, or a fault and its reason) is the one Load gives.
TEST_F(StoredListTest, TheOnePassReaderAgreesWithTheDocumentParserOnEveryText) {
    RegisterEnumSequence<Kind>({"Small", "Large"});
    // Three pairs of flags make sense: both true for a text read in one pass, only list true for
    // one that the document parser has to read, both false for one that is refused.
    struct Case {
        std::string text;
        bool quick;  // read in one pass
        bool list;   // a list at all
    };
    // A "note" value already lies three levels deep, inside the outer object, the list and the
    // record. With 61 arrays the text is 64 levels deep and is read, with 62 it is 65 and is
    // refused. The same 61 arrays under "tags" fail for another reason, as tags holds whole
    // numbers.
    const std::string deep61 = std::string(61, '[') + std::string(61, ']');
    const std::string deep62 = std::string(62, '[') + std::string(62, ']');
    // The raw literals hold JSON escapes as written, while the ordinary ones put real control
    // characters and UTF-8 bytes into the text. The two-record text must stay first, because the
    // end of the test reads cases[0] again. A count of 4294967296 is 2 to the power 32, one of the
    // texts that would turn into a plausible 0 if it were cut down to 32 bits instead of refused.
    const Case cases[] = {
        // What Save writes, and the same with blanks, escapes, UTF-8, unknown and nested members.
        {R"({"list":[{"name":"Ann Lee","count":2,"done":true,"kind":1,"tags":[1,2]},{"name":"Bo","count":-3,"done":false,"kind":0,"tags":[]}]})", true, true},
        {R"({"list":[]})", true, true},
        {" \n{ \"list\" :\t[ { \"name\" : \"a\\\"b\\\\c\\/d\\n\\t\" , \"count\" : 0 } ] }\r\n", true, true},
        {"{\"list\":[{\"name\":\"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80\"}]}", true, true},
        {R"({"list":[{"kind":"Large","extra":{"a":[1,{"b":null}]},"more":"x","n":1.5}],"version":3})", true, true},
        {R"({"list":[{"count":1,"count":7}]})", true, true},
        {R"({"list":[{"tags":)" + deep61 + "}]}", false, false},
        {R"({"list":[{"note":)" + deep61 + "}]}", true, true},
        {R"({"list":[{"note":)" + deep62 + "}]}", false, false},
        // Forms left to the document parser, which reads them.
        {R"({"list":[{"name":"\u00e9\ud83d\ude00"}]})", false, true},
        {R"({"list":[{"count":2.0}]})", false, true},
        {R"({"list":[{"count":2e1}]})", false, true},
        {R"({"list":[{"count":1234567890123456789}]})", false, false},
        {"\xEF\xBB\xBF{\"list\":[]}", false, true},
        {R"({"list":[{"name":"a"}],"list":[]})", false, true},
        // Faults: each is the document parser's to explain.
        {"", false, false},
        {"not json", false, false},
        {R"({"list":[{"count":01}]})", false, false},
        {R"({"list":[{"count":-}]})", false, false},
        {R"({"list":[{"done":tru}]})", false, false},
        {R"({"list":[{"done":truex}]})", false, false},
        {R"({"list":[{"count":1,}]})", false, false},
        {R"({"list":[{"count":1}],})", false, false},
        {R"({"list":[{"count":1}]} x)", false, false},
        {R"({"list":[{"count":1}]}})", false, false},
        {R"({"list":[{"extra":[1,}]}]})", false, false},
        {R"({"list":[{"extra":"]"]}]})", false, false},
        {"{\"list\":[{\"name\":\"a\x01\"}]}", false, false},
        {"{\"list\":[{\"name\":\"\xC0\x80\"}]}", false, false},
        {"{\"list\":[{\"name\":\"\xED\xA0\x80\"}]}", false, false},
        {"{\"list\":[{\"name\":\"\xF4\x90\x80\x80\"}]}", false, false},
        {"{\"list\":[{\"name\":\"\xE2\x82\"}]}", false, false},
        {R"({"list":[{"name":"a\x"}]})", false, false},
        {R"({"list":[{"name":"open)", false, false},
        {R"({"list":[{"count":"two"}]})", false, false},
        {R"({"list":[{"count":4294967296}]})", false, false},
        {R"({"list":[{"kind":"Huge"}]})", false, false},
        {R"({"list":[{"tags":[1,"x"]}]})", false, false},
        {R"({"list":[7]})", false, false},
        {R"({"list":null})", false, false},
        {R"({"items":[]})", false, false},
        {"[1,2]", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        std::vector<Entry> quick;
        // The reader knows the list only as a void pointer and asks this callback for each new
        // record. The address it gets is good until the next call, since emplace_back may move the
        // whole vector.
        const bool read = detail::ReadStoredListQuickly(c.text, TypeOf<Entry>(), &quick, [](void* l) -> void* {
            return &static_cast<std::vector<Entry>*>(l)->emplace_back();
        });
        std::string why;
        const auto careful = StoredList::FromTextCarefully<Entry>("Entries", c.text, &why);
        // Only this line notices a plain text that has slipped to the slower path: FromText would
        // still return the right list.
        EXPECT_EQ(read, c.quick);
        EXPECT_EQ(careful.has_value(), c.list) << why;
        if (read) {
            // Stops the test before an empty result is dereferenced in the comparison below.
            ASSERT_TRUE(careful) << "the one-pass reader took a text the parser refuses: " << why;
            EXPECT_EQ(quick, *careful);
        }
        std::string loadWhy;
        // The public entry point has to match the careful reader in everything: the same list, or
        // the same reason word for word.
        const auto loaded = StoredList::FromText<Entry>("Entries", c.text, &loadWhy);
        ASSERT_EQ(loaded.has_value(), careful.has_value());
        if (loaded) EXPECT_EQ(*loaded, *careful);
        else EXPECT_EQ(loadWhy, why);
    }
    // The plain form's values arrive whole.
    const auto first = StoredList::FromText<Entry>("Entries", cases[0].text);
    ASSERT_TRUE(first);
    // The loop only compares the readers with each other, so a mistake they share would pass
    // there. Here the values are spelled out, with the stored 1 arriving as Kind::Large.
    EXPECT_EQ(*first, (std::vector<Entry>{{"Ann Lee", 2, true, Kind::Large, {1, 2}}, {"Bo", -3, false, Kind::Small, {}}}));
}

// Texts, whole numbers, names and flags go straight into the record in one pass: each character
// kind at every place of texts around the reader's eight-byte steps, the edges of every range and
// every wrong kind of value, compared with what the document parser reads.
TEST_F(StoredListTest, TheOnePassReaderWritesMembersAsTheDocumentParserReadsThem) {
    // Registered here too, so that this test can run without the one above.
    RegisterEnumSequence<Kind>({"Small", "Large"});
    struct Case {
        std::string members;  // of the one record
        bool quick;
        bool list;
    };
    // A number for kind need not belong to an enumerator, so -7 is taken, but it has to fit 32
    // bits; a name has to be a registered one, in the same case. The escape in "Lar\/ge" is
    // decoded before the lookup, which then finds no such name. A repeated member is accepted, and
    // an escaped key such as "na\/me" counts as an unknown member.
    std::vector<Case> cases = {
        {R"("count":2147483647)", true, true},
        {R"("count":-2147483648)", true, true},
        {R"("count":-0)", true, true},
        {R"("count":2147483648)", false, false},
        {R"("count":-2147483649)", false, false},
        {R"("count":true)", false, false},
        {R"("count":"1")", false, false},
        {R"("count":null)", false, false},
        {R"("kind":"Large")", true, true},
        {R"("kind":1,"kind":"Small")", true, true},
        {R"("kind":-7)", true, true},
        {R"("kind":2147483648)", false, false},
        {R"("kind":"large")", false, false},
        {R"("kind":"Lar\/ge")", false, false},
        {R"("kind":"\u004carge")", false, true},
        {R"("kind":false)", false, false},
        {R"("done":true,"done":false)", true, true},
        {R"("done":1)", false, false},
        {R"("done":"true")", false, false},
        {R"("done":null)", false, false},
        {R"("name":"short","name":"a text longer than a short string holds")", true, true},
        {R"("name":null)", false, false},
        {R"("name":5)", false, false},
        {R"("name":["a"])", false, false},
        {R"("na\/me":"x","\"count\"":3,"name":"y")", true, true},
        {R"("n\u0061me":"x")", false, true},
    };
    struct Piece {
        std::string text;
        bool quick;
        bool list;
    };
    // A doubled backslash makes a JSON escape, a single one a raw byte. The blank after \x7F also
    // ends the hex escape, which would otherwise run on into a following hex digit.
    const Piece pieces[] = {
        {"\\\"", true, true},  {"\\\\", true, true}, {"\\/", true, true},        {"\\b\\f\\n\\r\\t", true, true},
        {"\xC3\xA9", true, true}, {"\xE2\x82\xAC", true, true}, {"\xF0\x9F\x98\x80", true, true}, {"\x7F ~", true, true},
        {"\\u0041", false, true}, {"\x1F", false, false}, {"\xC3", false, false}, {"\x80", false, false},
        {"\xED\xBF\xBF", false, false}, {"\\x", false, false},
    };
    // Each piece goes to every place in a filler of each length, both ends included: length 8 and
    // place 3 give "aaa", the piece, "bbbbb". Different letters before and after show a copy that
    // is shifted. The lengths lie just below, on and just above multiples of eight; 14 pieces at
    // 106 places add 1484 cases.
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 24})
        for (const Piece& p : pieces)
            for (size_t place = 0; place <= length; ++place)
                cases.push_back({"\"name\":\"" + std::string(place, 'a') + p.text + std::string(length - place, 'b') + "\"",
                                 p.quick, p.list});
    for (const Case& c : cases) {
        // The record under test comes second, so a member written into the wrong record, or
        // through the address of the first, shows up in the comparison.
        const std::string text = R"({"list":[{"count":1},{)" + c.members + "}]}";
        SCOPED_TRACE(text);
        std::vector<Entry> quick;
        const bool read = detail::ReadStoredListQuickly(text, TypeOf<Entry>(), &quick, [](void* l) -> void* {
            return &static_cast<std::vector<Entry>*>(l)->emplace_back();
        });
        std::string why;
        const auto careful = StoredList::FromTextCarefully<Entry>("Entries", text, &why);
        EXPECT_EQ(read, c.quick);
        ASSERT_EQ(careful.has_value(), c.list) << why;
        if (read) {
            EXPECT_EQ(quick, *careful);
        }
        // No reason is asked for here; the test above already compares the reasons.
        const auto loaded = StoredList::FromText<Entry>("Entries", text);
        ASSERT_EQ(loaded.has_value(), c.list);
        if (loaded) {
            EXPECT_EQ(*loaded, *careful);
        }
    }
}

// Room is made for the list from its first record's length: lists whose first record is much
// shorter or longer than the rest are read whole all the same.
TEST_F(StoredListTest, ListsOfUnevenRecordsAreReadWhole) {
    for (const bool shortFirst : {true, false}) {
        std::vector<Entry> list(300);
        // The first name is "0" or 4000 letters and a "0", the others have 400 letters and their
        // index. Room reckoned from the first record is thus far too small in one round and far
        // too large in the other, and the index shows a record that was lost or swapped.
        for (size_t i = 0; i < list.size(); ++i) list[i].name = std::string(i == 0 ? (shortFirst ? 0 : 4000) : 400, 'x') + std::to_string(i);
        StoredList::Save("Entries", list);
        const auto back = StoredList::Load<Entry>("Entries");
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, list);
    }
}

}  // namespace
