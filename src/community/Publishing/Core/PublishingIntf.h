// The publishing service: IPublisher with its five operations, and TSoapPublisher, its client
// over SOAP 1.1 (rpc/encoded, the registration as a multiRef object) posted as text/xml to the
// "Publisher" endpoint through one THttpTransfer of its own.
//
// The namespaces and SOAP actions are those a SOAP toolkit derives from the contract's module
// and type names; they live in one table (PublisherContract) so that they can be matched to the
// service. A SOAP Fault, a reply that is not a SOAP envelope, a missing or malformed return value
// and an unknown status name raise EPublisherError with the server's text; a transport failure
// raises platform::EHttpError. No envelope or reply is logged.
//
// Thread-safety: the calls block. One publisher serves one thread at a time; the upload thread
// gets a publisher of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "community/Publishing/Core/PublishingTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/HttpTransfers.h"

namespace orinthe {

class EPublisherError : public EInternalException {
  public:
    explicit EPublisherError(const std::string& message) : EInternalException(message) {}
};

// A SOAP Fault: the service's own refusal, with its text.
class ESoapFault : public EPublisherError {
  public:
    explicit ESoapFault(const std::string& message) : EPublisherError(message) {}
};

class IPublisher {
  public:
    virtual ~IPublisher() = default;
    // The document number; -1 on refusal.
    virtual int32_t RegisterDocument(const TDocumentRegistration& Reg) = 0;
    // The number of characters accepted of this part (numbered from 1).
    virtual int32_t UploadDocument(int32_t ID, int32_t Part, const std::string& Contents) = 0;
    virtual TFinalizerStatus FinalizeDocument(int32_t ID, int32_t Checksum) = 0;
    virtual bool CancelDocument(int32_t ID) = 0;
    // True when the document is now public.
    virtual bool ActivateDocument(int32_t ID) = 0;
};

// The contract's names on the wire.
struct TPublisherContract {
    const char* OperationNamespace;  // of the operation elements
    const char* ActionPrefix;        // SOAPAction = prefix + operation
    const char* TypesNamespace;      // of TDocumentRegistration
    const char* ContentType;
};
extern const TPublisherContract PublisherContract;

// The request envelopes, as sent.
std::string RegisterDocumentEnvelope(const TDocumentRegistration& Reg);
std::string UploadDocumentEnvelope(int32_t ID, int32_t Part, const std::string& Contents);
std::string FinalizeDocumentEnvelope(int32_t ID, int32_t Checksum);
std::string CancelDocumentEnvelope(int32_t ID);
std::string ActivateDocumentEnvelope(int32_t ID);
// The text of the return value in a reply to the operation; raises EPublisherError.
std::string ReadSoapReturn(const std::string& reply, const std::string& operation);

class TSoapPublisher : public IPublisher {
  public:
    explicit TSoapPublisher(std::string url);

    int32_t RegisterDocument(const TDocumentRegistration& Reg) override;
    int32_t UploadDocument(int32_t ID, int32_t Part, const std::string& Contents) override;
    TFinalizerStatus FinalizeDocument(int32_t ID, int32_t Checksum) override;
    bool CancelDocument(int32_t ID) override;
    bool ActivateDocument(int32_t ID) override;

  private:
    std::string Call(const std::string& operation, const std::string& envelope);

    std::string FURL;
    platform::THttpTransfer FTransfer;
};

// A publisher at TURLManager::GetServiceURL(wsPublisher).
std::shared_ptr<IPublisher> MakePublisher();

}  // namespace orinthe
