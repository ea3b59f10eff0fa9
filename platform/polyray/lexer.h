// Splits Polyray scene text into words, numbers and punctuation, skipping
// blanks and comments and keeping the line of every token for messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace polyray {

enum class TokenKind { word, number, punct, end };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string_view text;
    int line = 1;
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // The next token; a byte that starts no token, or a comment that is
    // never closed, throws LexError.
    Token next();
    // The line the lexer has reached, for messages at the end of the text.
    int line() const { return line_; }
    // The offset into the text of the next byte it will look at.
    std::size_t offset() const { return pos_; }

private:
    void skip_blanks_and_comments();

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

struct LexError {
    std::string message;
    int line;
};

// How a token appears in a message: quoted, shortened when long, with bytes
// that are not printable written as hex.
std::string describe(const Token& token);

}  // namespace polyray
