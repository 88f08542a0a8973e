# SPDX-License-Identifier: MIT
"""Writing key=value catalogues, and the same entries as a .po file.

Shared by mo2cat.py and gencat.py.  A catalogue line is one read of the
loader (at most 2046 bytes with its line feed), and the format has no
escapes, so some texts cannot be written at all; format_line() says which.
"""

SPACE = b" \t\n\v\f\r"
QUOTES = (b'"', b"'")
LINE_MAX = 2046  # bytes of one read, line feed included


def _bad_bytes(text):
    """Control bytes other than tab: no line ends, nothing msgfmt mangles."""
    return any(c < 0x20 and c != 0x09 for c in text) or 0x7F in text


def _quote_for(text):
    """A quote character that text does not contain, or None."""
    for q in QUOTES:
        if q not in text:
            return q
    return None


def format_line(key, value):
    """The catalogue line (without its line feed) for one entry, or None
    when the format cannot represent it exactly."""
    if not key or not value or _bad_bytes(key) or _bad_bytes(value):
        return None  # an empty msgstr means "untranslated" to gettext
    if b"=" in key or key[:1] in SPACE or key[:1] == b"#" or key[:1] in QUOTES:
        q = _quote_for(key)
        if q is None:
            return None
        key = q + key + q
    if value[:1] in QUOTES:
        q = _quote_for(value)
        if q is None:
            return None
        value = q + value + q
    line = key + b"=" + value
    if len(line) + 1 > LINE_MAX:
        return None
    return line


DECLARATION = b"#zolocale escapes\n"
# Polish: three forms, the rule the plural lookups are timed with.
PLURAL_FORMS = (b"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                b"(n%100<10 || n%100>=20) ? 1 : 2);")


def _escaped(text):
    """A text for a quoted key or value of a declared catalogue."""
    return text.replace(b"\\", b"\\\\").replace(b'"', b'\\"')


def declared_line(key, value):
    """The line of a declared catalogue for an entry that format_line can
    write: the same line, its backslashes escaped."""
    return format_line(key.replace(b"\\", b"\\\\"), value.replace(b"\\", b"\\\\"))


def plural_forms(key, value):
    """The plural entry made of a plain one for the plural lookups."""
    return key + b"s", [value, value + b" (2)", value + b" (5)"]


def _po_string(text):
    out = text.replace(b"\\", b"\\\\").replace(b'"', b'\\"').replace(b"\t", b"\\t")
    return b'"' + out + b'"'


def write_outputs(entries, cat_path, keys_path=None, po_path=None, declared_path=None,
                  plural_path=None, plural_po_path=None):
    """Write the entries that the format can hold; returns (kept, skipped).
    keys_path gets one key a line, po_path the same entries as a .po,
    declared_path the same entries as a declared catalogue; plural_path and
    plural_po_path every entry made a plural one of three forms
    (plural_forms), as a declared catalogue and as a .po."""
    kept, lines, skipped = [], [], 0
    for key, value in entries:
        line = format_line(key, value)
        if line is None:
            skipped += 1
            continue
        kept.append((key, value))
        lines.append(line)
    with open(cat_path, "wb") as f:
        f.write(b"# generated for the benchmarks; one entry a line\n")
        f.write(b"".join(line + b"\n" for line in lines))
    if keys_path:
        with open(keys_path, "wb") as f:
            f.write(b"".join(k + b"\n" for k, _ in kept))
    if declared_path:
        with open(declared_path, "wb") as f:
            f.write(DECLARATION)
            f.write(b"# generated for the benchmarks; the entries of the plain catalogue\n")
            f.write(b"".join(declared_line(k, v) + b"\n" for k, v in kept))
    if plural_path:
        with open(plural_path, "wb") as f:
            f.write(DECLARATION + b"#plural " + PLURAL_FORMS + b"\n")
            for key, value in kept:
                plural, forms = plural_forms(key, value)
                f.write(b'"' + _escaped(key) + b"\\|" + _escaped(plural) + b'"="' +
                        b"\\|".join(_escaped(x) for x in forms) + b'"\n')
    if plural_po_path:
        with open(plural_po_path, "wb") as f:
            f.write(b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
                    b'"Plural-Forms: ' + PLURAL_FORMS + b'\\n"\n\n')
            for key, value in kept:
                plural, forms = plural_forms(key, value)
                f.write(b"msgid " + _po_string(key) + b"\nmsgid_plural " + _po_string(plural) + b"\n")
                for i, x in enumerate(forms):
                    f.write(b"msgstr[%d] " % i + _po_string(x) + b"\n")
                f.write(b"\n")
    if po_path:
        with open(po_path, "wb") as f:
            f.write(b'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for key, value in kept:
                f.write(b"msgid " + _po_string(key) + b"\nmsgstr " + _po_string(value) + b"\n\n")
    return len(kept), skipped
