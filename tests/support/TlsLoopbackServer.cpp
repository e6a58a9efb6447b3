/*
 * Makes a throwaway certificate authority with OpenSSL, plus a server certificate signed by it.
 * Only the authority's certificate is written to disk, into a new temporary folder; the server key
 * and certificate stay in memory. makeServer() turns them into an httplib TLS server, which
 * TlsLoopbackServer hands to its LoopbackServer base. writeServerPem() writes them to files for a
 * process that needs paths. The destructor removes the folder and everything in it, and any
 * OpenSSL or file failure throws std::runtime_error.
 */
#include "support/TlsLoopbackServer.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Deleters for unique_ptr, so keys, certificates and BIOs are freed on every path, a throw
// included.
struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCert {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct FreeBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using Cert = std::unique_ptr<X509, FreeCert>;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("TlsLoopbackServer: " + what);
}

Key NewKey()
{
    // A fresh elliptic-curve key on the P-256 curve.
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        Fail("no key");
    return key;
}

// Builds the extension from OpenSSL's configuration-string syntax. Issuer and subject are set in
// the context, so values such as "hash" and "keyid:always" can find the keys they refer to. The
// local extension is freed whether or not adding it worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool SetRandomSerial(X509* cert)
{
    BIGNUM* number = BN_new();
    // 63 random bits keep the serial positive and within eight bytes.
    bool ok = number && BN_rand(number, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
    BN_free(number);
    return ok;
}

// A version 3 certificate for `key` named `commonName`, signed by
// `issuerKey` under the name of `issuer` (itself when null).
Cert NewCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
             const std::vector<std::pair<int, std::string>>& extensions)
{
    Cert cert(X509_new());
    if (!cert)
        Fail("no certificate");
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Valid from an hour ago until a day ahead, so small clock differences do not make it not yet
    // valid; the && chain stops at the first failing step.
    bool ok = X509_set_version(cert.get(), X509_VERSION_3) == 1 && SetRandomSerial(cert.get()) &&
              X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
              X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600) &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                                         -1, -1, 0) == 1 &&
              X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer ? issuer : cert.get())) == 1 &&
              X509_set_pubkey(cert.get(), key) == 1;
    // Once ok is false, the remaining extensions are skipped.
    for (const auto& [nid, value] : extensions)
        ok = ok && AddExtension(cert.get(), issuer ? issuer : cert.get(), nid, value.c_str());
    // Signing comes last, because any field or extension changed afterwards would not be covered
    // by the signature.
    ok = ok && X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0;
    if (!ok)
        Fail(std::string("cannot make certificate ") + commonName);
    return cert;
}

std::filesystem::path NewFolder()
{
    // mkdtemp replaces the X's in place, so pattern becomes the path of the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-tls-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        Fail("no temporary folder");
    return pattern;
}

void WritePem(const std::filesystem::path& path, X509* cert)
{
    // The BIO closes the file when file leaves scope.
    std::unique_ptr<BIO, FreeBio> file(BIO_new_file(path.c_str(), "w"));
    if (!file || PEM_write_bio_X509(file.get(), cert) != 1)
        Fail("cannot write " + path.string());
}

}  // namespace

TlsCertificates::TlsCertificates(const std::string& altNames)
{
    const Key caKey = NewKey();
    // With no issuer, the authority certificate names itself as issuer and is signed with its own
    // key.
    const Cert ca = NewCert(caKey.get(), "Velmora test authority", nullptr, caKey.get(),
                            {{NID_basic_constraints, "critical,CA:TRUE"},
                             {NID_key_usage, "critical,keyCertSign,cRLSign"},
                             {NID_subject_key_identifier, "hash"}});
    Key serverKey = NewKey();
    Cert serverCert = NewCert(serverKey.get(), "Velmora test server", ca.get(), caKey.get(),
                              {{NID_basic_constraints, "critical,CA:FALSE"},
                               {NID_key_usage, "critical,digitalSignature"},
                               {NID_ext_key_usage, "serverAuth"},
                               {NID_subject_key_identifier, "hash"},
                               {NID_authority_key_identifier, "keyid:always"},
                               {NID_subject_alt_name, altNames}});

    // The folder is made only after both certificates exist, so a failure there leaves no folder.
    // If writing ca.pem fails, the folder is removed before rethrowing, because no destructor runs
    // for a constructor that throws.
    folder_ = NewFolder();
    try {
        WritePem(folder_ / "ca.pem", ca.get());
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
    // The authority key and certificate are freed when the constructor ends. The server key and
    // certificate move into type-erased owners that free them with the matching OpenSSL call.
    serverKey_ =
        std::shared_ptr<void>(serverKey.release(), [](void* key) { EVP_PKEY_free(static_cast<EVP_PKEY*>(key)); });
    serverCert_ = std::shared_ptr<void>(serverCert.release(), [](void* cert) { X509_free(static_cast<X509*>(cert)); });
}

TlsCertificates::~TlsCertificates()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<httplib::Server> TlsCertificates::makeServer() const
{
    auto* cert = static_cast<X509*>(serverCert_.get());
    auto* key = static_cast<EVP_PKEY*>(serverKey_.get());
    // The context takes its own references to the certificate and key.
    auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
        // All three calls must succeed; the last confirms that the key belongs to the certificate.
        return SSL_CTX_use_certificate(&context, cert) == 1 && SSL_CTX_use_PrivateKey(&context, key) == 1 &&
               SSL_CTX_check_private_key(&context) == 1;
    });
    if (!server->is_valid())
        Fail("no TLS context");
    return server;
}

std::pair<std::string, std::string> TlsCertificates::writeServerPem() const
{
    const std::filesystem::path keyPath = folder_ / "server-key.pem";
    std::unique_ptr<BIO, FreeBio> file(BIO_new_file(keyPath.c_str(), "w"));
    // The key is written without a cipher or passphrase, so a process reading the file needs no
    // password.
    if (!file || PEM_write_bio_PrivateKey(file.get(), static_cast<EVP_PKEY*>(serverKey_.get()), nullptr, nullptr, 0,
                                          nullptr, nullptr) != 1)
        Fail("cannot write " + keyPath.string());
    // Closes the key file before the certificate is written and the paths are returned.
    file.reset();
    const std::filesystem::path certPath = folder_ / "server-cert.pem";
    WritePem(certPath, static_cast<X509*>(serverCert_.get()));
    return {keyPath.string(), certPath.string()};
}

TlsLoopbackServer::TlsLoopbackServer(const std::string& altNames)
    : TlsCertificates(altNames), LoopbackServer(makeServer(), "https")
{
}
