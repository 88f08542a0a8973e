// SPDX-License-Identifier: MIT
// A C++ program against the installed library: translations kept in a
// symbol table in an arena, listed in sorted order, each checked as a
// printf format against its key.
#include <cstdio>
#include <cstring>
#include <zolocale.h>
#include <zolocale/format.hpp>

namespace {

struct Word {
    const char *text;
};

uint32_t word_hash(const void *w)
{
    return hash_pjw(static_cast<const Word *>(w)->text);
}

int word_cmp(const void *a, const void *b)
{
    return std::strcmp(static_cast<const Word *>(a)->text, static_cast<const Word *>(b)->text);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || zo_setlocale_env(argv[1]) != 0 || zo_setlocale("app", "de_DE") != 0)
        return 2;
    HeBlock *arena = nullptr;
    SymTab *tab = hsMakeTab(&arena, 0, word_hash, word_cmp);
    if (tab == nullptr)
        return 1;
    static const char *const keys[] = {"Save", "Cancel", "Open"};
    for (const char *key : keys) {
        auto *w = static_cast<Word *>(hsNewSym(tab, sizeof(Word)));
        if (w == nullptr)
            return 1;
        w->text = zo_getsymbol(key);
        if (!zo::format::compatible(key, w->text))
            return 1;
        hsAddSym(tab, w);
    }
    int32_t status = hsPtab(
        tab,
        [](void *w, uintptr_t) { return std::printf("%s\n", static_cast<Word *>(w)->text); },
        0, word_cmp);
    he_free(arena);
    zo_setlocale(nullptr, nullptr);
    return status == 0 ? 0 : 1;
}
