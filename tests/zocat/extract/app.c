/* SPDX-License-Identifier: MIT */
/* A small application whose texts go through zo_getsymbol and the macro _. */
#include <stdio.h>
#include <zolocale.h>

#define _(s) zo_getsymbol(s)
#define TITLE zo_getsymbol("Settings")

static const char *greeting(int hour)
{
    /* zo_getsymbol("in a comment") is no call */
    // and neither is _("this one")
    const char *fmt = "zo_getsymbol(\"in a string\")";
    (void)fmt;
    return hour < 12 ? _("Good morning") : _("Good evening");
}

int main(int argc, char **argv)
{
    char quote = '"';
    printf("%s\n", TITLE);
    printf(_("%d files in %s\n"), argc, argv[0]);
    printf("%s\n", _("Progress: 100%%"));
    printf("%s\n", _("A long text that goes on "
                     /* a comment between the pieces */
                     "over two lines"));
    printf("%s\n", zo_getsymbol("Tab\there, quote \" and backslash \\"));
    printf("%s\n", zo_getsymbol("Caf\u00e9 \101\x42\103"));
    printf("%s\n", zo_getsymbol(u8"Smile \U0001F600"));
    printf("%s %c\n", _("Good morning"), quote);
    printf("%s\n", zo_getsymbol(argv[1]));
    printf("%s\n", _("Line one\nLine two"));
    printf("%s\n", zo_get\
symbol("Spliced"));
    return 0;
}
