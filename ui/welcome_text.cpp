/*
 * Wraps the board's text into lines and steps the scroll through them. BuildWelcomeText records
 * where the intro ends as a line index, the same unit BoardScroll counts in. Start must come
 * before Tick, since a fresh BoardScroll is not running.
 */
#include "ui/welcome_text.h"

#include <sstream>

namespace vl {

std::vector<std::string> WrapParagraph(const std::string& text, int width,
                                       const TextMeasure& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t br = text.find("<br>", start);
        std::string piece =
            text.substr(start, br == std::string::npos ? std::string::npos : br - start);
        std::istringstream words(piece);
        std::string word, line;
        bool any = false;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            // Measured only when the line already holds a word, so an overlong word is accepted
            // alone instead of leaving an empty line before it.
            if (!line.empty() && measure(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
        }
        // "a<br><br>b" keeps its empty middle line, while empty text or a trailing "<br>" adds
        // none.
        if (any || br != std::string::npos) lines.push_back(line);
        if (br == std::string::npos) break;
        start = br + 4;
    }
    return lines;
}

WelcomeText BuildWelcomeText(const std::string& heading, const std::vector<std::string>& paragraphs,
                             int width, const TextMeasure& measure) {
    WelcomeText w;
    for (const std::string& l : WrapParagraph(heading, width, measure))
        w.lines.push_back(l);
    for (size_t i = 0; i < paragraphs.size() && i < 10; ++i) {
        if (paragraphs[i].empty()) continue;
        w.lines.emplace_back();
        // Taken after the blank separator is added, so it indexes the paragraph's first text line.
        if (i == 7) w.lastIntroLine = static_cast<int>(w.lines.size());
        for (const std::string& l : WrapParagraph(paragraphs[i], width, measure))
            w.lines.push_back(l);
    }
    return w;
}

void BoardScroll::Start(int boardHeight, int lastIntro, int height) {
    firstLine = 0;
    lineOffset = boardHeight * 2 / 3;
    lastIntroLine = lastIntro;
    lineHeight = height > 0 ? height : 10;
    // With lastIntro at -1 or 0 the scroll never starts.
    running = firstLine < lastIntroLine;
}

bool BoardScroll::Tick() {
    if (!running) return false;
    --lineOffset;
    if (lineOffset <= -lineHeight) {
        lineOffset = 0;
        ++firstLine;
    }
    if (firstLine >= lastIntroLine) running = false;
    return running;
}

}  // namespace vl
