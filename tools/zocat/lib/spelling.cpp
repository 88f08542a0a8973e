// SPDX-License-Identifier: MIT
// How keys and values are spelt in catalogue lines that load back to them (see spelling.h).
#include "spelling.h"

#include <algorithm>

#include "catparse.h"
#include "common.h"

namespace zocat {

namespace {

void add_quoted(std::vector<Spelling> &v, const std::string &t)
{
    for (char q : {'\'', '"'})
        if (t.find(q) == std::string::npos && t.find('\n') == std::string::npos)
            v.push_back({q + t + q, true});
}

const Spelling &shortest(const std::vector<Spelling> &v)
{
    return *std::min_element(v.begin(), v.end(), [](const Spelling &a, const Spelling &b) {
        return a.text.size() < b.text.size();
    });
}

} // namespace

std::vector<Spelling> key_spellings(const std::string &k)
{
    std::vector<Spelling> v;
    if (k.empty())
        return v;
    bool bare = k.find_first_of("=\n") == std::string::npos;
    if (bare && !zo_is_space(k[0]) && k[0] != '#' && !zo_is_quote(k[0]))
        v.push_back({k, !zo_is_space(k.back())});
    add_quoted(v, k);
    if (bare && k[0] == '#')
        v.push_back({" " + k, false}); /* leading white space: no comment */
    std::stable_partition(v.begin(), v.end(), [](const Spelling &s) { return s.clean; });
    return v;
}

std::vector<Spelling> value_spellings(const std::string &val)
{
    std::vector<Spelling> v;
    if (val.find_first_of("\r\n") == std::string::npos && (val.empty() || !zo_is_quote(val[0]))) {
        size_t ws = val.find_first_not_of(" \t\v\f");
        v.push_back({val, ws == 0 || ws == std::string::npos || !zo_is_quote(val[ws])});
    }
    add_quoted(v, val);
    std::stable_partition(v.begin(), v.end(), [](const Spelling &s) { return s.clean; });
    return v;
}

bool catalogue_line(const std::string &key, const std::string &value, std::string *line)
{
    if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
        return false; /* the loader's line ends at a NUL byte */
    std::vector<Spelling> ks = key_spellings(key), vs = value_spellings(value);
    if (ks.empty() || vs.empty())
        return false;
    *line = ks.front().text + "=" + vs.front().text;
    if (line->size() > PIECE_MAX)
        *line = shortest(ks).text + "=" + shortest(vs).text;
    return line->size() <= PIECE_MAX;
}

namespace {

/* t with the escapes of a declared file where it needs them. */
std::string escaped(const std::string &t)
{
    std::string s;
    for (unsigned char c : t) {
        if (c == '\\' || c == '"')
            s += {'\\', static_cast<char>(c)};
        else if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else if (c < 0x20 || c == 0x7f)
            s += format("\\x%02x", c);
        else
            s += static_cast<char>(c);
    }
    return s;
}

} // namespace

bool declared_line(const std::string &key, const std::string *plural,
                   const std::vector<std::string> &forms, std::string *line)
{
    if (key.empty() || key.find('\0') != std::string::npos ||
        (plural != nullptr && plural->find('\0') != std::string::npos))
        return false;
    std::string k = escaped(key), v;
    if (plural != nullptr)
        k += "\\|" + escaped(*plural);
    for (size_t i = 0; i < forms.size(); i++) {
        if (forms[i].find('\0') != std::string::npos)
            return false;
        v += (i == 0 ? "" : "\\|") + escaped(forms[i]);
    }
    /* Unquoted, a key ends at '=' and one that starts as a comment, a
       quote or white space reads otherwise; a value that starts with a quote. */
    if (zo_is_space(static_cast<unsigned char>(k[0])) || k[0] == '#' || k[0] == '\'' ||
        k.find('=') != std::string::npos)
        k = '"' + k + '"';
    if (!v.empty() && v[0] == '\'')
        v = '"' + v + '"';
    *line = k + "=" + v;
    return true;
}

} // namespace zocat
