/*
 * Builds the text that ends a launch and cuts it into fixed-size blocks for sending; RemoveMessage
 * makes the text, Pieces the blocks.
 */
#include "host/common/startup_notify.h"

namespace host_startup {

std::string RemoveMessage(const std::string& id) {
    std::string out = "remove: ID=";
    if (id.find_first_of(" \"\\") == std::string::npos) return out + id;
    out += '"';
    for (char ch : id) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + '"';
}

std::vector<std::array<uint8_t, 20>> Pieces(const std::string& message) {
    std::vector<std::array<uint8_t, 20>> pieces;
    // Counting the zero matters at the boundary: 20 characters give 21, so a second, all-zero
    // piece follows.
    const size_t total = message.size() + 1;  // with the terminating zero
    for (size_t at = 0; at < total; at += 20) {
        std::array<uint8_t, 20> piece{};
        for (size_t k = 0; k < 20 && at + k < message.size(); ++k) piece[k] = uint8_t(message[at + k]);
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace host_startup
