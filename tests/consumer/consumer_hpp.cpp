// SPDX-License-Identifier: MIT
// A C++ program against the installed library through zolocale.hpp: load a
// catalogue, sort translations, join them in an arena.
#include <cstdio>
#include <cstring>
#include <memory_resource>
#include <string>
#include <vector>

#include <zolocale.hpp>
#include <zolocale/arena_resource.hpp>

int main(int argc, char **argv)
{
    if (argc != 2 || zo::set_directory(argv[1]) || zo::set_locale("app", "de_DE"))
        return 2;
    std::vector<const char *> texts{zo::tr("Save"), zo::tr("Cancel"), zo::tr("Open")};
    zo::sort(texts.begin(), texts.end(),
             [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    zo::Arena arena;
    zo::ArenaResource res(arena);
    std::pmr::string line(zo::locale(), &res);
    for (const char *t : texts)
        line.append(" ").append(t);
    std::printf("%s\n", line.c_str());
    zo::unload();
    return 0;
}
