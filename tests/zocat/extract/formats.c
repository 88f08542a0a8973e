/* SPDX-License-Identifier: MIT */
/* Keys that are printf formats and keys that are not, as xgettext tells them apart. */
#define _(s) zo_getsymbol(s)
void formats(void)
{
    /* printf formats: c-format */
    _("%d files");
    _("Progress: %d%%");
    _("%2$s: %1$d entries");
    _("%s: %m");
    _("%-10s|%.*f|%#x|%+d");
    _("%zu bytes, %lld ms, %hhd");
    _("%lc%ls");
    /* no printf formats: strftime, percent signs, gettext's macro strings */
    _("%b %e %Y");
    _("%Y-%m-%d %H:%M");
    _("%a, %d %b %Y");
    _("100%");
    _("%%d is 5%");
    _("%1$s %s");
    _("%2$d only");
    _("Done.");
}
