#include "lexer.h"

#include "printable.h"

namespace polyray {
namespace {

using standin::printable;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_punct(char c) { return c == '{' || c == '}' || c == '<' || c == '>' || c == ','; }

// Numbers are taken greedily up to the next blank or punctuation, so that
// "1.5x" or "1e-06e" reach the number check whole and are reported as one
// malformed number instead of as a number followed by a word.
bool continues_number(char c) {
    return is_digit(c) || is_letter(c) || c == '.' || c == '-' || c == '+';
}

}  // namespace

// Comments are C++'s: "//" to the end of the line and "/* ... */", which
// does not nest.  Hand-edited scenes use both; our library writes neither.
void Lexer::skip_blanks_and_comments() {
    for (;;) {
        while (pos_ < text_.size() && is_space(text_[pos_])) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (pos_ == text_.size() || text_[pos_] != '/') return;
        const std::string_view rest = text_.substr(pos_);
        if (rest.substr(0, 2) == "//") {
            const std::size_t end = rest.find('\n');
            pos_ = end == std::string_view::npos ? text_.size() : pos_ + end;
        } else if (rest.substr(0, 2) == "/*") {
            const std::size_t end = rest.find("*/", 2);
            if (end == std::string_view::npos)
                throw LexError{"comment '/*' is not closed by '*/' before the end of file", line_};
            for (std::size_t i = 2; i < end; ++i)
                if (rest[i] == '\n') ++line_;
            pos_ += end + 2;
        } else {
            return;
        }
    }
}

Token Lexer::next() {
    skip_blanks_and_comments();
    Token token;
    token.line = line_;
    if (pos_ == text_.size()) return token;

    const std::size_t start = pos_;
    const char c = text_[pos_];
    if (is_punct(c)) {
        token.kind = TokenKind::punct;
        ++pos_;
    } else if (is_letter(c)) {
        token.kind = TokenKind::word;
        while (pos_ < text_.size() && (is_letter(text_[pos_]) || is_digit(text_[pos_]))) ++pos_;
    } else if (is_digit(c) || c == '-' || c == '+' || c == '.') {
        token.kind = TokenKind::number;
        while (pos_ < text_.size() && continues_number(text_[pos_])) ++pos_;
    } else {
        throw LexError{"unexpected character '" + printable(text_.substr(pos_, 1)) + "'", line_};
    }
    token.text = text_.substr(start, pos_ - start);
    return token;
}

std::string describe(const Token& token) {
    if (token.kind == TokenKind::end) return "end of file";
    constexpr std::size_t shown = 40;
    if (token.text.size() > shown) return "'" + printable(token.text.substr(0, shown)) + "...'";
    return "'" + printable(token.text) + "'";
}

}  // namespace polyray
