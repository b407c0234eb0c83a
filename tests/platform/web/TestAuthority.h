#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tr::test {

// What a test server's certificate says of itself.
struct CertificateTerms {
  std::string alt_names = "IP:127.0.0.1,DNS:localhost";  // the names it is valid for
  long valid_from_s = -3600;                             // from now, in seconds
  long valid_until_s = 24 * 3600;
};

// A throwaway certificate authority made in the test process, and the server
// certificates it signs, for tests of the web client against an https server on
// 127.0.0.1. Nothing of it is kept: the keys live in memory only, and the one file
// written is the authority's public certificate, for the client to trust.
class TestAuthority {
 public:
  struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
  };
  using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
  using Certificate = std::unique_ptr<X509, CertificateFree>;

  // A server's certificate and its key; empty when it could not be made.
  struct Identity {
    Certificate certificate;
    Key key;
    [[nodiscard]] bool valid() const { return certificate != nullptr && key != nullptr; }
  };

  using Terms = CertificateTerms;

  explicit TestAuthority(const std::string& name) : key_(new_key()) {
    certificate_ = make(name, "", key_.get(), nullptr, key_.get(), Terms{}, true);
  }

  [[nodiscard]] bool valid() const { return key_ != nullptr && certificate_ != nullptr; }

  // A server certificate signed by this authority.
  [[nodiscard]] Identity issue(const Terms& terms = Terms{}) const {
    Identity id;
    id.key = new_key();
    if (id.key != nullptr && valid()) {
      id.certificate = make("test server", terms.alt_names, id.key.get(), certificate_.get(), key_.get(), terms, false);
    }
    return id;
  }

  // A server certificate that signs itself: no authority vouches for it.
  [[nodiscard]] static Identity self_signed() {
    Identity id;
    id.key = new_key();
    if (id.key != nullptr) {
      id.certificate =
          make("self-signed server", Terms{}.alt_names, id.key.get(), nullptr, id.key.get(), Terms{}, false);
    }
    return id;
  }

  // Writes this authority's certificate (PEM) to `file`; false when it cannot.
  [[nodiscard]] bool write_certificate(const std::filesystem::path& file) const {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) {
      return false;
    }
    const bool written = valid() && PEM_write_X509(out, certificate_.get()) == 1;
    return std::fclose(out) == 0 && written;
  }

 private:
  static Key new_key() { return Key(EVP_EC_gen("P-256")); }

  static bool extend(X509* certificate, X509V3_CTX* context, int nid, const std::string& value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
    if (extension == nullptr) {
      return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
  }

  // A certificate for `key` named `common_name`, signed with `signer_key` by `issuer`
  // (itself when null).
  static Certificate make(const std::string& common_name, const std::string& alt_names, EVP_PKEY* key, X509* issuer,
                          EVP_PKEY* signer_key, const Terms& terms, bool authority) {
    static long serial = 1;
    Certificate c(X509_new());
    if (c == nullptr || key == nullptr || signer_key == nullptr) {
      return nullptr;
    }
    X509* x = c.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), terms.valid_from_s);
    X509_gmtime_adj(X509_getm_notAfter(x), terms.valid_until_s);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(x, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : x, x, nullptr, nullptr, 0);
    bool ok = extend(x, &context, NID_subject_key_identifier, "hash");
    if (authority) {
      ok = ok && extend(x, &context, NID_basic_constraints, "critical,CA:TRUE") &&
           extend(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      ok = ok && extend(x, &context, NID_basic_constraints, "CA:FALSE") &&
           extend(x, &context, NID_key_usage, "critical,digitalSignature") &&
           extend(x, &context, NID_ext_key_usage, "serverAuth") && extend(x, &context, NID_subject_alt_name, alt_names);
    }
    if (issuer != nullptr) {
      ok = ok && extend(x, &context, NID_authority_key_identifier, "keyid:always");
    }
    if (!ok || X509_sign(x, signer_key, EVP_sha256()) == 0) {
      return nullptr;
    }
    return c;
  }

  Key key_;
  Certificate certificate_;
};

}  // namespace tr::test
