/*
 * Rewrites a VBScript-syntax pattern into PCRE2 syntax in one left-to-right pass.
 * TranslateVbPattern builds a Translator, whose Run calls Step once per item until the input is
 * used up or a step rejects it. Step dispatches on the current character to Escape, Class,
 * Quantifier or a literal, appending to out_ and advancing i_. Each step records in prev_ what
 * kind of item it emitted, so the next quantifier can check that it has something to repeat. The
 * group count is taken before the pass, so "\12" can be settled as a back reference or an octal
 * escape; open parentheses are counted in open_ and must balance at the end.
 */
#include "pattern/VbPatternTranslator.h"

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsOctal(char16_t c)
{
    return c >= u'0' && c <= u'7';
}
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsAsciiAlnum(char16_t c)
{
    return IsAsciiLetter(c) || IsDigit(c);
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Index just past the character class that opens at `at` ("[]" and "[^]" are
// complete classes, as in VBScript).
size_t SkipClass(const std::u16string& s, size_t at)
{
    size_t j = at + 1;
    if (j < s.size() && s[j] == u'^')
        ++j;
    if (j < s.size() && s[j] == u']')
        return j + 1;
    // An escaped character is skipped with its backslash, so "\]" does not close the class; an
    // unclosed class returns an index past the end, which ends the caller's loop.
    while (j < s.size() && s[j] != u']')
        j += s[j] == u'\\' ? 2 : 1;
    return j + 1;
}

// Counts capturing groups: each "(" not followed by "?". Escaped characters ("\(") and whole
// classes ("[(]") are skipped, so neither counts.
int CountGroups(const std::u16string& s)
{
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == u'\\') {
            i += 2;
        } else if (s[i] == u'[') {
            i = SkipClass(s, i);
        } else {
            if (s[i] == u'(' && (i + 1 >= s.size() || s[i + 1] != u'?'))
                ++count;
            ++i;
        }
    }
    return count;
}

class Translator {
public:
    Translator(const std::u16string& in, bool multiline)
        : in_(in), n_(in.size()), multiline_(multiline), groups_(CountGroups(in))
    {
    }

    std::optional<std::u16string> Run()
    {
        // Leaves room for growth, since escaped punctuation doubles its characters and a
        // multi-line anchor becomes a lookaround.
        out_.reserve(n_ + n_ / 4 + 16);
        while (i_ < n_) {
            if (!Step())
                return std::nullopt;
        }
        // A group left open at the end, as in "(a", rejects the whole pattern.
        if (open_ != 0)
            return std::nullopt;
        return std::move(out_);
    }

private:
    // What the last item was, for the rule that a quantifier needs an item that
    // can repeat.
    enum class Prev { Nothing, Atom, Assertion, Quantifier };

    struct ClassAtom {
        char32_t cp = 0;
        const char16_t* set = nullptr;  // "\\d" and the like
    };

    bool Step()
    {
        const char16_t c = in_[i_];
        switch (c) {
        case u'\\': return Escape();
        case u'(':
            // Only "(?:", "(?=" and "(?!" are kept; any other character after "(?", or "(?" at the
            // very end, rejects the pattern.
            if (i_ + 1 < n_ && in_[i_ + 1] == u'?') {
                if (i_ + 2 >= n_)
                    return false;
                const char16_t kind = in_[i_ + 2];
                if (kind != u':' && kind != u'=' && kind != u'!')
                    return false;
                out_ += u"(?";
                out_ += kind;
                i_ += 3;
            } else {
                out_ += u'(';
                ++i_;
            }
            ++open_;
            // Nothing to repeat yet, so "(*" and "(?:+" are rejected by Quantifier.
            prev_ = Prev::Nothing;
            return true;
        case u')':
            if (open_ == 0)
                return false;
            --open_;
            out_ += u')';
            ++i_;
            // A closed group can be quantified, as in "(ab)+".
            prev_ = Prev::Atom;
            return true;
        case u'|':
            out_ += u'|';
            ++i_;
            prev_ = Prev::Nothing;
            return true;
        case u'[': prev_ = Prev::Atom; return Class();
        case u'*':
        case u'+':
        case u'?': return Quantifier(1);
        case u'{': {
            bool valid = true;
            const size_t length = BracedQuantifierLength(i_, &valid);
            if (!valid)
                return false;
            if (length > 0)
                return Quantifier(length);
            out_ += u"\\{";
            ++i_;
            prev_ = Prev::Atom;
            return true;
        }
        case u'^':
            // Multi-line "^" matches at the subject's start or right after a CR or LF, so a CRLF
            // break gives a position between CR and LF as well as one after the LF.
            out_ += multiline_ ? u"(?:^|(?<=[\\r\\n]))" : u"^";
            ++i_;
            prev_ = Prev::Assertion;
            return true;
        case u'$':
            // Multi-line "$" matches before any CR or LF, or at the very end.
            out_ += multiline_ ? u"(?=[\\r\\n]|$)" : u"$";
            ++i_;
            prev_ = Prev::Assertion;
            return true;
        case u'.':
            out_ += u'.';
            ++i_;
            prev_ = Prev::Atom;
            return true;
        default:
            // Any other unit, a surrogate half included, is a literal; EmitUnit escapes it if it
            // is ASCII punctuation.
            EmitUnit(c);
            ++i_;
            prev_ = Prev::Atom;
            return true;
        }
    }

    // Length of a "{n}", "{n,}" or "{n,m}" quantifier at `at`, 0 when the brace
    // does not start one; `valid` turns false for "{m,n}" with m > n.
    size_t BracedQuantifierLength(size_t at, bool* valid) const
    {
        // Example: "{2,5}" reads low 2 and high 5 and returns 5, the length through the closing
        // brace. "{3,}" leaves `bounded` false, so no order check applies. "{5,2}" returns its
        // length but clears `valid`, which is only ever cleared, so the caller starts it true.
        size_t j = at + 1;
        const size_t minStart = j;
        unsigned long long low = 0, high = 0;
        while (j < n_ && IsDigit(in_[j]))
            low = Accumulate(low, in_[j++]);
        // No digit after the brace ("{,3}") means no quantifier.
        if (j == minStart)
            return 0;
        bool bounded = true;
        if (j < n_ && in_[j] == u',') {
            ++j;
            const size_t maxStart = j;
            while (j < n_ && IsDigit(in_[j]))
                high = Accumulate(high, in_[j++]);
            bounded = j > maxStart;
        } else {
            high = low;
        }
        if (j >= n_ || in_[j] != u'}')
            return 0;
        if (bounded && low > high)
            *valid = false;
        return j + 1 - at;
    }

    static unsigned long long Accumulate(unsigned long long value, char16_t digit)
    {
        // Saturating at 0xFFFFFFFF keeps a long count from overflowing; the saturated values still
        // take part in the order check.
        value = value * 10 + (digit - u'0');
        return value > 0xFFFFFFFFull ? 0xFFFFFFFFull : value;
    }

    bool Quantifier(size_t length)
    {
        // Refuses a quantifier at the start or after "(", "|", an assertion or another quantifier.
        if (prev_ != Prev::Atom)
            return false;
        // The quantifier is copied as written, followed by an optional "?" that makes it lazy.
        out_.append(in_, i_, length);
        i_ += length;
        if (i_ < n_ && in_[i_] == u'?') {
            out_ += u'?';
            ++i_;
        }
        // A further quantifier right after (possessive "a*+", doubled "a**") is
        // rejected on the next step.
        prev_ = Prev::Quantifier;
        return true;
    }

    bool Escape()
    {
        // A backslash as the last character rejects the pattern.
        if (i_ + 1 >= n_)
            return false;
        const char16_t e = in_[i_ + 1];
        prev_ = Prev::Atom;
        switch (e) {
        case u'd':
        case u'D':
        case u'w':
        case u'W':
        case u's':
        case u'S':
            out_ += u'\\';
            out_ += e;
            i_ += 2;
            return true;
        case u'b':
        case u'B':
            out_ += u'\\';
            out_ += e;
            i_ += 2;
            prev_ = Prev::Assertion;
            return true;
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9': {
            const int first = e - u'0';
            // Two digits win when the pattern has that many groups. With 12 groups "\12" is group
            // 12; with 3 groups it is group 1 followed by a literal "2"; with none it falls
            // through to the octal escape, giving 10 (LF).
            if (i_ + 2 < n_ && IsDigit(in_[i_ + 2])) {
                const int two = first * 10 + (in_[i_ + 2] - u'0');
                if (two <= groups_) {
                    BackReference(two);
                    i_ += 3;
                    return true;
                }
            }
            if (first <= groups_) {
                BackReference(first);
                i_ += 2;
                return true;
            }
            break;
        }
        default: break;
        }
        // Every other escape names one character, emitted escaped if it is ASCII punctuation, so
        // "\." stays a literal dot and "\e" becomes a plain "e".
        size_t j = i_ + 1;
        const char32_t cp = EscapedChar(j);
        if (j == i_ + 1) {
            // "\c" without a control letter: the backslash stands for itself.
            EmitChar(u'\\');
            // Only the backslash is consumed; the "c" after it is read on the next step as a
            // literal.
            i_ += 1;
            return true;
        }
        EmitChar(cp);
        i_ = j;
        return true;
    }

    // The character a character escape names, for the escape whose letter is at
    // `j`; advances `j` past it. Leaves `j` unchanged for a "\c" that names no
    // control character.
    char32_t EscapedChar(size_t& j) const
    {
        const char16_t e = in_[j];
        switch (e) {
        case u'f': ++j; return 0x0C;
        case u'n': ++j; return 0x0A;
        case u'r': ++j; return 0x0D;
        case u't': ++j; return 0x09;
        case u'v': ++j; return 0x0B;
        case u'x':
        case u'u': {
            // Exactly two (\x) or four (\u) hex digits, else the letter itself.
            const size_t digits = e == u'x' ? 2 : 4;
            char32_t value = 0;
            size_t k = 1;
            for (; k <= digits && j + k < n_; ++k) {
                const int h = HexValue(in_[j + k]);
                if (h < 0)
                    break;
                value = value * 16 + static_cast<char32_t>(h);
            }
            // `k` reaches digits + 1 only when every digit was present and hex. "\x41" gives 0x41,
            // while "\x4" or "\x4G" give the letter "x" and leave the rest to be read as literals.
            if (k == digits + 1) {
                j += digits + 1;
                return value;
            }
            ++j;
            return e;
        }
        case u'c':
            if (j + 1 < n_ && IsAsciiLetter(in_[j + 1])) {
                // Modulo 32 treats both cases alike: "A" (65) and "a" (97) both give 1.
                const char32_t value = in_[j + 1] % 32;
                j += 2;
                return value;
            }
            return 0;
        default: break;
        }
        if (IsOctal(e)) {
            // A first digit of 0 to 3 allows three octal digits, at most 0377 (255); 4 to 7 allow
            // two, so "\47" is 39 and "\477" is 39 followed by "7". "8" and "9" are not octal and
            // stand for themselves.
            const size_t maxDigits = e <= u'3' ? 3 : 2;
            char32_t value = 0;
            size_t k = 0;
            while (k < maxDigits && j + k < n_ && IsOctal(in_[j + k])) {
                value = value * 8 + (in_[j + k] - u'0');
                ++k;
            }
            j += k;
            return value;
        }
        // Any other escaped character stands for itself, a surrogate pair read whole.
        return CodePointAt(j);
    }

    char32_t CodePointAt(size_t& j) const
    {
        const char16_t c = in_[j];
        // A high surrogate followed by a low one becomes one code point; a lone surrogate is
        // returned as the unit itself.
        if (c >= 0xD800 && c <= 0xDBFF && j + 1 < n_ && in_[j + 1] >= 0xDC00 && in_[j + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (in_[j + 1] - 0xDC00);
            j += 2;
            return cp;
        }
        ++j;
        return c;
    }

    void BackReference(int group)
    {
        // The "\g{N}" form keeps a following digit literal: "\10" with one group becomes "\g{1}0".
        out_ += u"\\g{";
        if (group >= 10)
            out_ += static_cast<char16_t>(u'0' + group / 10);
        out_ += static_cast<char16_t>(u'0' + group % 10);
        out_ += u'}';
    }

    bool Class()
    {
        size_t j = i_ + 1;
        const bool negate = j < n_ && in_[j] == u'^';
        if (negate)
            ++j;
        if (j < n_ && in_[j] == u']') {
            // An empty class matches nothing, and its negation matches any character, line breaks
            // included.
            out_ += negate ? u"[\\s\\S]" : u"[^\\s\\S]";
            i_ = j + 1;
            return true;
        }
        out_ += negate ? u"[^" : u"[";
        while (true) {
            // Running out of input before "]" rejects the pattern.
            if (j >= n_)
                return false;
            if (in_[j] == u']') {
                out_ += u']';
                i_ = j + 1;
                return true;
            }
            ClassAtom first;
            if (!ReadClassAtom(j, first))
                return false;
            // A hyphen before "]" is no range: "[a-]" emits "a", then reads the hyphen as a
            // literal atom on the next turn.
            if (j + 1 < n_ && in_[j] == u'-' && in_[j + 1] != u']') {
                ++j;
                ClassAtom last;
                if (!ReadClassAtom(j, last))
                    return false;
                if (first.set || last.set) {
                    // "[\w-z]": a class escape cannot bound a range; the hyphen is literal.
                    EmitClassAtom(first);
                    out_ += u"\\-";
                    EmitClassAtom(last);
                } else {
                    // A range such as "[z-a]" is out of order and rejects the pattern.
                    if (first.cp > last.cp)
                        return false;
                    EmitClassAtom(first);
                    out_ += u'-';
                    EmitClassAtom(last);
                }
            } else {
                EmitClassAtom(first);
            }
        }
    }

    bool ReadClassAtom(size_t& j, ClassAtom& atom) const
    {
        const char16_t c = in_[j];
        if (c == u'\\') {
            if (j + 1 >= n_)
                return false;
            const char16_t e = in_[j + 1];
            // Digits are no back references here: "\1" inside a class goes to EscapedChar as an
            // octal escape.
            switch (e) {
            case u'd':
                atom.set = u"\\d";
                j += 2;
                return true;
            case u'D':
                atom.set = u"\\D";
                j += 2;
                return true;
            case u'w':
                atom.set = u"\\w";
                j += 2;
                return true;
            case u'W':
                atom.set = u"\\W";
                j += 2;
                return true;
            case u's':
                atom.set = u"\\s";
                j += 2;
                return true;
            case u'S':
                atom.set = u"\\S";
                j += 2;
                return true;
            // Inside a class "\b" is backspace, not a word boundary.
            case u'b':
                atom.cp = 0x08;
                j += 2;
                return true;
            default: break;
            }
            size_t k = j + 1;
            const char32_t cp = EscapedChar(k);
            // As outside a class, "\c" without a letter is a literal backslash, and the "c"
            // becomes the next atom.
            if (k == j + 1) {
                atom.cp = u'\\';
                j += 1;
                return true;
            }
            atom.cp = cp;
            j = k;
            return true;
        }
        // A POSIX-style bracket term rejects the pattern; a "[" that starts none is a literal
        // character.
        if (c == u'[' && j + 1 < n_ && IsPosixClass(j))
            return false;
        atom.cp = CodePointAt(j);
        return true;
    }

    // "[:name:]", "[.x.]" or "[=x=]" inside a class.
    bool IsPosixClass(size_t at) const
    {
        const char16_t kind = in_[at + 1];
        if (kind != u':' && kind != u'.' && kind != u'=')
            return false;
        // The term must close with its own kind followed by "]" before any "]" or backslash:
        // "[:alpha:]" counts, "[:a]" does not.
        for (size_t k = at + 2; k + 1 < n_; ++k) {
            if (in_[k] == u']' || in_[k] == u'\\')
                return false;
            if (in_[k] == kind && in_[k + 1] == u']')
                return true;
        }
        return false;
    }

    void EmitClassAtom(const ClassAtom& atom)
    {
        if (atom.set)
            out_ += atom.set;
        else
            EmitChar(atom.cp);
    }

    // A literal character: ASCII punctuation and space are escaped so that
    // PCRE2 reads no syntax into them; everything else stands for itself.
    void EmitChar(char32_t cp)
    {
        // A code point above the BMP is written back as its surrogate pair, unescaped.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out_ += static_cast<char16_t>(0xD800 + (cp >> 10));
            out_ += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            return;
        }
        EmitUnit(static_cast<char16_t>(cp));
    }

    void EmitUnit(char16_t c)
    {
        // ASCII punctuation and space get a backslash; letters, digits, control characters and
        // non-ASCII units go out as they are.
        if (c >= 0x20 && c < 0x7F && !IsAsciiAlnum(c))
            out_ += u'\\';
        out_ += c;
    }

    // A reference to the caller's pattern, which must outlive the Translator.
    const std::u16string& in_;
    const size_t n_;
    const bool multiline_;
    // Counts groups anywhere in the pattern, so a reference written before its group, as in
    // "\1(a)", is still a back reference.
    const int groups_;
    size_t i_ = 0;
    int open_ = 0;
    Prev prev_ = Prev::Nothing;
    std::u16string out_;
};

}  // namespace

std::optional<std::u16string> TranslateVbPattern(const std::u16string& pattern, bool multiline)
{
    // Returns an empty optional when the pattern is rejected.
    return Translator(pattern, multiline).Run();
}
