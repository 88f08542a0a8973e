// SPDX-License-Identifier: MIT
// Context lookups against texts that agree with the query in all but one
// place: a context that is a prefix of another, candidates of the joined
// length that differ only in the key, only in the context or only where the
// 0x04 stands.  Each on a table small enough for the chains and on one
// large enough for the index, in the default catalogue and in a bound one.
#include <string>

#include <gtest/gtest.h>

#include "catalog_dir.h"
#include "zolocale.h"

namespace {

// Keys of 8 bytes or more, so that texts alike in their last 8 bytes share
// a chain and meet in one walk.
const char kEntries[] =
    "month\x04" "February=m\n"
    "month name\x04" "February=mn\n"
    "verb\x04Open file=v\n"
    "verb\x04Open filf=vf\n"
    "verb\x04Xpen file=vx\n"
    "verc\x04Open file=vc\n"
    "verb.Open file=dot\n"
    "verb\x04Open fil=v3\n"
    "\x04Open file=e\n"
    "a-rather-long-context-of-some-forty-bytes\x04key=long\n"
    "a-rather-long-context-of-some-forty-bytez\x04key=longz\n";

struct Query {
    const char *context, *key;
    const char *want; /* null: not found, the key comes back */
};

const Query kQueries[] = {
    {"month", "February", "m"},
    {"month name", "February", "mn"},
    {"month nam", "February", nullptr},
    {"month name ", "February", nullptr},
    {"mont", "h\x04" "February", nullptr}, /* the 0x04 is the key's, not the joint */
    {"verb", "Open file", "v"},
    {"verb", "Open filf", "vf"},
    {"verb", "Xpen file", "vx"},
    {"verc", "Open file", "vc"},
    {"verb", "Ypen file", nullptr},
    {"verd", "Open file", nullptr},
    {"verb.", "pen file", nullptr},
    {"verb", "Open fil", "v3"},
    {"verb", "Open fi", nullptr},
    {"verb", "Open file ", nullptr},
    {"", "Open file", "e"},
    {"", "Open files", nullptr},
    {"verb", "", nullptr},
    {"a-rather-long-context-of-some-forty-bytes", "key", "long"},
    {"a-rather-long-context-of-some-forty-bytez", "key", "longz"},
    {"a-rather-long-context-of-some-forty-bytex", "key", nullptr},
};

class CatalogContextFind : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        std::string text = kEntries;
        for (int i = 0; i < GetParam(); i++)
            text += "filler " + std::to_string(i) + "=x\n";
        dir_.write("ctx", "de", text);
        ASSERT_EQ(zo_setlocale("ctx", "de"), 0);
        ASSERT_EQ(zo_switchlocale("de"), 0);
        ASSERT_EQ(zo_bindcatalog("ctx", nullptr), 0);
    }
    void TearDown() override
    {
        zo_setlocale(nullptr, nullptr);
        zo_switchlocale("");
        zo_collect();
    }
    CatalogDir dir_;
};

TEST_P(CatalogContextFind, OnlyTheWholeJoinedTextMatches)
{
    for (const Query &q : kQueries) {
        std::string ctx = q.context, key = q.key; /* copies: no shared addresses */
        const char *want = q.want != nullptr ? q.want : key.c_str();
        SCOPED_TRACE(ctx + " | " + key);
        EXPECT_STREQ(zo_pgetsymbol(ctx.c_str(), key.c_str()), want);
        EXPECT_STREQ(zo_dpgetsymbol("ctx", ctx.c_str(), key.c_str()), want);
    }
}

// The default catalogue's table is the application's: an entry whose value
// it pointed elsewhere, and one it added with its texts apart, are found as
// the chain walk finds them.
TEST_P(CatalogContextFind, EntriesTheApplicationChangedAreFound)
{
    static const char moved[] = "moved elsewhere", key[] = "verb\x04" "Added", value[] = "added";
    MsgEntry probe = {"verb\x04Open file", nullptr};
    MsgEntry *open = static_cast<MsgEntry *>(hsFindSym(gbZOLocale.table, &probe));
    ASSERT_NE(open, nullptr);
    open->value = moved;
    EXPECT_STREQ(zo_pgetsymbol("verb", "Open file"), moved);
    EXPECT_STREQ(zo_pgetsymbol("verb", "Open filf"), "vf");

    MsgEntry *e = static_cast<MsgEntry *>(hsNewSym(gbZOLocale.table, int32_t(sizeof(MsgEntry))));
    ASSERT_NE(e, nullptr);
    e->key = key;
    e->value = value;
    hsAddSym(gbZOLocale.table, e);
    EXPECT_STREQ(zo_pgetsymbol("verb", "Added"), "added");
    EXPECT_STREQ(zo_pgetsymbol("verb", "Open file"), moved);
    EXPECT_STREQ(zo_pgetsymbol("month name", "February"), "mn");
}

// 0 fillers: the chains answer; 1000: the index does.
INSTANTIATE_TEST_SUITE_P(Sizes, CatalogContextFind, ::testing::Values(0, 1000),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 0 ? std::string("Chains") : std::string("Index");
                         });

} // namespace
