#pragma once

#include <openssl/ssl.h>

#include <algorithm>
#include <string>

// Writes all of `bytes` on a TLS stream of a blocking socket.
inline bool writeWhole(SSL* ssl, const std::string& bytes)
{
    return SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

// Reads until `bytes` holds `size`, false once the stream ends or fails first.
inline bool readUntil(SSL* ssl, std::string& bytes, size_t size)
{
    char chunk[512];
    while (bytes.size() < size) {
        const size_t wanted = std::min(sizeof chunk, size - bytes.size());
        const int got = SSL_read(ssl, chunk, static_cast<int>(wanted));
        if (got <= 0)
            return false;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return true;
}
