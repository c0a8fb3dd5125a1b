/*
 * Runs openssl to its end and answers the paths of the two PEM files, keeping its output beside
 * them for the error text.
 */
#include "support/processes/LocalCertificate.h"

#include "support/processes/ChildProcess.h"

#include <stdexcept>

LocalCertificate makeLocalCertificate(const std::string& folder, const std::string& keyKind)
{
    const LocalCertificate made{folder + "/certificate.pem", folder + "/key.pem"};
    // -nodes leaves the key unencrypted, so openssl asks for no passphrase.
    ChildProcess openssl({"openssl", "req", "-x509", "-newkey", keyKind, "-nodes", "-subj", "/CN=test", "-addext",
                          "subjectAltName=DNS:localhost", "-keyout", made.key, "-out", made.chain},
                         folder + "/openssl.log");
    if (openssl.wait() != 0)
        throw std::runtime_error("openssl made no certificate:\n" + openssl.log());
    return made;
}
