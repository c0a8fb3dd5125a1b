#pragma once

#include <string>

// A certificate for localhost that its own key signs, and that key, as PEM files.
struct LocalCertificate {
    std::string chain;
    std::string key;
};

// Makes them in `folder`, with a key of the kind that openssl names so (`rsa:2048` is one whose signatures cost the
// server several milliseconds each). Throws, with what openssl said, if it cannot.
LocalCertificate makeLocalCertificate(const std::string& folder, const std::string& keyKind = "ed25519");
