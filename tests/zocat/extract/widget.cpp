// SPDX-License-Identifier: MIT
// A C++ widget whose texts go through its member tr and a qualified call.
#include <string>

namespace ui {
const char *tr(const char *key);
}

struct Widget {
    const char *tr(const char *key) const;
    void draw() const;
};

void Widget::draw() const
{
    long big = 1'000'000;
    (void)big;
    const char *a = tr("Open");
    const char *b = this->tr(R"(C:\path\to)");
    const char *c = ui::tr(R"menu(File (recent))menu");
    const char *d = tr(u8"Save as\u2026");
    const char *e = tr("Open");
    std::string s = "tr(\"no call\")";
    const char *f = ui::tr(s.c_str());
    const char *g = tr("%s of %ld bytes");
    (void)a, (void)b, (void)c, (void)d, (void)e, (void)f, (void)g;
}
