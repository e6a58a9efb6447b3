// An HTTPS server on 127.0.0.1 at a free port for tests, serving on its own
// thread and recording every request it answers, like LoopbackServer.
//
// Each server makes its own certificate authority and a server certificate
// signed by it (fresh keys, valid from an hour ago for a day), and writes the
// authority's certificate as PEM into a temporary folder of its own, removed
// by the destructor. Nothing else trusts that authority: a client has to be
// given caPemPath().
//
// Use: construct (makes the certificates, binds the port), register handlers
// on server(), start(). The destructor stops serving and waits for the server
// thread. Handlers run on the server's worker threads and must not block for
// long.
#pragma once

#include "support/LoopbackServer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

// The certificates of one TLS loopback server, made before its server is.
class TlsCertificates {
protected:
    explicit TlsCertificates(const std::string& altNames);  // throws std::runtime_error
    ~TlsCertificates();                                     // removes the folder

    // An https server presenting the server certificate.
    std::unique_ptr<httplib::Server> makeServer() const;
    // Writes the server's key and certificate as PEM files into the folder,
    // for a server in another process; returns their paths.
    std::pair<std::string, std::string> writeServerPem() const;

    std::filesystem::path folder_;

private:
    std::shared_ptr<void> serverKey_;   // EVP_PKEY
    std::shared_ptr<void> serverCert_;  // X509
};

class TlsLoopbackServer : private TlsCertificates, public LoopbackServer {
public:
    // `altNames`: the subjectAltName entries of the server certificate, in
    // OpenSSL's form ("IP:127.0.0.1,DNS:localhost"). Throws std::runtime_error
    // when the certificates, the folder or the port cannot be made.
    explicit TlsLoopbackServer(const std::string& altNames = "IP:127.0.0.1,DNS:localhost");

    // The PEM file of the authority that signed the server certificate.
    std::string caPemPath() const { return (folder_ / "ca.pem").string(); }
};
