// Reading pbrt-v4 scene text back in tests: its statements, each a
// directive, its bare arguments and its "type name" parameters, by pbrt's
// lexical rules (blanks between tokens, # comments, one-line double-quoted
// strings, brackets around lists).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "scenelib/scenelib.h"

namespace scenetest {

// One "type name" parameter with its values kept as text, so the number 2 and the string "2" look
// alike here. bracketed tells a bare value from a list of one, which hold the same values.
struct PbrtParameter {
    std::string type, name;
    std::vector<std::string> values;  // strings without their quotes
    bool bracketed = false;
};

// line is where the directive stands; faults in the parameters are reported under it too, even
// when they sit on a later line.
struct PbrtStatement {
    int line = 0;
    std::string directive;
    std::vector<std::string> arguments;  // bare numbers, or the one leading string
    std::vector<PbrtParameter> parameters;

    // Gives the first match when a name is repeated, and nullptr when there is none. The pointer
    // goes into parameters, so it lasts only as long as that vector is left unchanged.
    const PbrtParameter* parameter(const std::string& name) const {
        for (const PbrtParameter& p : parameters)
            if (p.name == name) return &p;
        return nullptr;
    }
    // Empty both for an absent parameter and for an empty list. strtod turns text that starts with
    // no number into 0.
    std::vector<double> numbers(const std::string& name) const {
        std::vector<double> out;
        if (const PbrtParameter* p = parameter(name))
            for (const std::string& v : p->values) out.push_back(std::strtod(v.c_str(), nullptr));
        return out;
    }
};

// The directives whose first argument is a quoted string (a type or a
// material's name) rather than a parameter.
inline bool takes_leading_string(const std::string& directive) {
    // A string after a directive missing from this list is read as a parameter declaration, and
    // fails there unless it has the form "type name".
    static const std::set<std::string> named = {
        "Camera",       "Film",        "Sampler",         "Integrator", "PixelFilter",
        "Shape",        "LightSource", "AreaLightSource", "Material",   "MakeNamedMaterial",
        "NamedMaterial"};
    return named.count(directive) != 0;
}

// The statements of text; a lexical fault fails the calling test.
inline std::vector<PbrtStatement> pbrt_statements(const std::string& text) {
    // The kind keeps a quoted "[" apart from a real bracket once the quotes are gone.
    struct Token {
        enum Kind { bare, string, open, close } kind;
        std::string text;
        int line;
    };
    std::vector<Token> tokens;
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c == '[' ? Token::open : Token::close, std::string(1, c), line});
            ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\n') ADD_FAILURE() << "line " << line << ": string across lines";
                // A backslash is dropped and the character after it taken as it stands, so an
                // escaped quote does not end the string.
                if (text[i] == '\\') ++i;
                if (i < text.size()) s += text[i++];
            }
            if (i >= text.size()) ADD_FAILURE() << "line " << line << ": unclosed string";
            ++i;
            tokens.push_back({Token::string, s, line});
        } else {
            // A bare token needs no blank to end it: [1 2] gives the four tokens [, 1, 2 and ].
            std::string s;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
                   text[i] != '[' && text[i] != ']' && text[i] != '"' && text[i] != '#')
                s += text[i++];
            tokens.push_back({Token::bare, s, line});
        }
    }

    std::vector<PbrtStatement> statements;
    for (std::size_t t = 0; t < tokens.size();) {
        const Token& head = tokens[t++];
        // ADD_FAILURE does not stop the test, so reading goes on at the next token and later
        // statements are still returned.
        if (head.kind != Token::bare || !std::isalpha(static_cast<unsigned char>(head.text[0]))) {
            ADD_FAILURE() << "line " << head.line << ": \"" << head.text << "\" is no directive";
            continue;
        }
        PbrtStatement s;
        s.line = head.line;
        s.directive = head.text;
        // In Shape "sphere" "float radius" 2, this takes sphere as the argument and leaves "float
        // radius" to the parameter loop.
        if (takes_leading_string(s.directive) && t < tokens.size() &&
            tokens[t].kind == Token::string)
            s.arguments.push_back(tokens[t++].text);
        // Numbers start with a digit, sign or point, so a word starting with a letter ends the
        // arguments and becomes the next directive.
        while (t < tokens.size() && tokens[t].kind == Token::bare &&
               !std::isalpha(static_cast<unsigned char>(tokens[t].text[0])))
            s.arguments.push_back(tokens[t++].text);
        while (t < tokens.size() && tokens[t].kind == Token::string) {
            PbrtParameter p;
            const std::string& declaration = tokens[t++].text;
            const std::size_t blank = declaration.find(' ');
            // Exactly one blank is allowed: "float radius" has it at 5, giving type float and name
            // radius. Without a blank, the whole text becomes the type and the name stays empty.
            if (blank == std::string::npos || declaration.find(' ', blank + 1) != std::string::npos)
                ADD_FAILURE() << "line " << s.line << ": \"" << declaration
                              << "\" is not \"type name\"";
            p.type = declaration.substr(0, blank);
            p.name = blank == std::string::npos ? "" : declaration.substr(blank + 1);
            if (t < tokens.size() && tokens[t].kind == Token::open) {
                p.bracketed = true;
                // Collects up to the closing bracket; if there is none, the rest of the tokens end
                // up in this parameter.
                for (++t; t < tokens.size() && tokens[t].kind != Token::close; ++t) {
                    if (tokens[t].kind == Token::open)
                        ADD_FAILURE() << "line " << s.line << ": nested bracket";
                    p.values.push_back(tokens[t].text);
                }
                if (t >= tokens.size()) ADD_FAILURE() << "line " << s.line << ": unclosed bracket";
                ++t;
            } else if (t < tokens.size() && tokens[t].kind != Token::close) {
                p.values.push_back(tokens[t++].text);
            } else {
                // Reached at the end of the tokens or at a stray closing bracket, which is left in
                // place and then reported as no directive.
                ADD_FAILURE() << "line " << s.line << ": parameter without a value";
            }
            s.parameters.push_back(p);
        }
        statements.push_back(s);
    }
    return statements;
}

}  // namespace scenetest
