/*
 * Speaks SOAP 1.1 over HTTP POST to the publishing service. Each TSoapPublisher method builds an
 * envelope, passes it to Call, and converts the returned text to a number, a Boolean or a status.
 * Call performs the transfer and lets ReadSoapReturn find the return value or raise the service's
 * fault. A reply that does not have the expected form ends in an EPublisherError, so callers never
 * get a made-up default value.
 */
#include "community/Publishing/Core/PublishingIntf.h"

#include <pugixml.hpp>

#include <sstream>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Connections/Core/URLManagers.h"

namespace orinthe {

const TPublisherContract PublisherContract = {
    "urn:PublishingIntf-IPublisher",
    "urn:PublishingIntf-IPublisher#",
    "urn:PublishingTypes",
    "text/xml",
};

namespace {

constexpr const char* kEnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEncodingNS = "http://schemas.xmlsoap.org/soap/encoding/";

// XML 1.0 cannot carry most control characters; they are dropped from texts.
std::string XmlText(std::string_view text) {
    // The cast matters: where char is signed, the bytes of a UTF-8 sequence are negative and would
    // be dropped as control characters. Zero bytes go too, so the c_str() taken from the result is
    // not cut short. For example, the bytes 41 01 42 become 41 42.
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    return out;
}

struct TArg {
    const char* Name;
    const char* Type;  // "int", "string", "boolean"
    std::string Value;
};

// Builds one request: the constructor lays down the declaration, Envelope and Body, then Operation
// and Object add children to the Body and Add fills them with typed values. Text is called last.
class TEnvelope {
  public:
    TEnvelope() {
        pugi::xml_node decl = FDoc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        pugi::xml_node env = FDoc.append_child("SOAP-ENV:Envelope");
        env.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNS;
        env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
        env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
        env.append_attribute("xmlns:SOAP-ENC") = kEncodingNS;
        FBody = env.append_child("SOAP-ENV:Body");
        FBody.append_attribute("SOAP-ENV:encodingStyle") = kEncodingNS;
    }
    pugi::xml_node Operation(const char* name) {
        pugi::xml_node op = FBody.append_child((std::string("NS1:") + name).c_str());
        op.append_attribute("xmlns:NS1") = PublisherContract.OperationNamespace;
        return op;
    }
    // Adds an object beside the operation, not inside it. The operation refers to it by href, "#"
    // followed by this id, as SOAP encoding does for compound values.
    pugi::xml_node Object(const char* type, const char* id) {
        std::string qualified = std::string("NS2:") + type;
        pugi::xml_node obj = FBody.append_child(qualified.c_str());
        obj.append_attribute("id") = id;
        obj.append_attribute("xsi:type") = qualified.c_str();
        obj.append_attribute("xmlns:NS2") = PublisherContract.TypesNamespace;
        return obj;
    }
    static void Add(pugi::xml_node parent, const TArg& arg) {
        pugi::xml_node node = parent.append_child(arg.Name);
        node.append_attribute("xsi:type") = (std::string("xsd:") + arg.Type).c_str();
        // pugixml escapes markup characters when it saves, so the values are passed in plain.
        node.text() = XmlText(arg.Value).c_str();
    }
    std::string Text() const {
        std::ostringstream out;
        // Raw format adds no indentation or line breaks between the elements.
        FDoc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        return out.str();
    }

  private:
    pugi::xml_document FDoc;
    // A handle into FDoc's tree; it is valid only as long as FDoc lives.
    pugi::xml_node FBody;
};

// Covers the operations whose arguments are all simple values; they become direct children of the
// operation, in the order given.
std::string SimpleCall(const char* operation, std::initializer_list<TArg> args) {
    TEnvelope envelope;
    pugi::xml_node op = envelope.Operation(operation);
    for (const TArg& arg : args) TEnvelope::Add(op, arg);
    return envelope.Text();
}

// Servers choose their own namespace prefixes, so replies are matched without them:
// "SOAP-ENV:Body" and "soap:Body" both give "Body". The view points into the node's name and must
// not outlive it.
std::string_view LocalName(const char* name) {
    std::string_view text(name);
    size_t colon = text.find(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

// Returns a null node when nothing matches. pugixml lets a null node be queried like an empty one,
// so lookups can be chained and tested once at the end.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child.name()) == name) return child;
    return {};
}

// Skips text and comments that may stand between the elements.
pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return {};
}

int32_t IntegerReturn(const std::string& text, const char* operation) {
    auto value = ParseDecimalInteger(text);
    // The reply is quoted up to 80 characters, which keeps an unexpected page out of the message.
    if (!value)
        throw EPublisherError(std::string("The publishing service answered ") + operation +
                              " with a malformed number: " + text.substr(0, 80));
    return *value;
}

// Accepts the two spellings XML Schema has for each value, in lower case only; an empty text is
// refused as well.
bool BooleanReturn(const std::string& text, const char* operation) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    throw EPublisherError(std::string("The publishing service answered ") + operation +
                          " with a malformed Boolean: " + text.substr(0, 80));
}

class TStringReceiver : public platform::IHttpReceiver {
  public:
    void OnBody(const char* data, size_t size) override {
        // Checked before the append, so Body never grows past the limit.
        if (Body.size() + size > static_cast<size_t>(platform::HttpSettings().MemoryBodyLimit))
            throw EPublisherError("The publishing service's answer is too large.");
        Body.append(data, size);
    }
    std::string Body;
};

}  // namespace

std::string RegisterDocumentEnvelope(const TDocumentRegistration& Reg) {
    TEnvelope envelope;
    pugi::xml_node op = envelope.Operation("RegisterDocument");
    // The registration is a compound value, so the operation holds only a reference, and the
    // object with id "1" follows it in the Body.
    op.append_child("Reg").append_attribute("href") = "#1";
    pugi::xml_node obj = envelope.Object("TDocumentRegistration", "1");
    for (const TArg& arg :
         {TArg{"UserID", "int", std::to_string(Reg.UserID)}, TArg{"Author", "string", Reg.Author},
          TArg{"Title", "string", Reg.Title}, TArg{"Category", "int", std::to_string(Reg.Category)},
          TArg{"Summary", "string", Reg.Summary}, TArg{"Keywords", "string", Reg.Keywords},
          TArg{"FileName", "string", Reg.FileName},
          TArg{"FileSize", "int", std::to_string(Reg.FileSize)},
          TArg{"FileTime", "int", std::to_string(Reg.FileTime)}})
        TEnvelope::Add(obj, arg);
    return envelope.Text();
}

std::string UploadDocumentEnvelope(int32_t ID, int32_t Part, const std::string& Contents) {
    return SimpleCall("UploadDocument", {{"ID", "int", std::to_string(ID)},
                                         {"Part", "int", std::to_string(Part)},
                                         {"Contents", "string", Contents}});
}

std::string FinalizeDocumentEnvelope(int32_t ID, int32_t Checksum) {
    return SimpleCall("FinalizeDocument", {{"ID", "int", std::to_string(ID)},
                                           {"Checksum", "int", std::to_string(Checksum)}});
}

std::string CancelDocumentEnvelope(int32_t ID) {
    return SimpleCall("CancelDocument", {{"ID", "int", std::to_string(ID)}});
}

std::string ActivateDocumentEnvelope(int32_t ID) {
    return SimpleCall("ActivateDocument", {{"ID", "int", std::to_string(ID)}});
}

// Walks Envelope, Body, response and return value by local name. An href on the value is followed
// to the Body child with that id. Raises ESoapFault for a Fault and EPublisherError for every
// other shape it does not accept.
std::string ReadSoapReturn(const std::string& reply, const std::string& operation) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(reply.data(), reply.size());
    // After a failed parse this may be a null node; its name is then empty and the test below
    // refuses it.
    pugi::xml_node envelope = doc.document_element();
    if (!parsed || LocalName(envelope.name()) != "Envelope")
        throw EPublisherError("The publishing service's answer to " + operation +
                              " is not a SOAP envelope.");
    pugi::xml_node body = ChildByLocalName(envelope, "Body");
    pugi::xml_node answer = FirstElement(body);
    // Tested before the response name, since a Fault would otherwise be reported as a missing
    // response. A missing Body gives a null node here and falls through to the next check.
    if (LocalName(answer.name()) == "Fault") {
        std::string text = ChildByLocalName(answer, "faultstring").text().get();
        // Some text is better than none: the code stands in when the fault string is empty.
        if (text.empty()) text = ChildByLocalName(answer, "faultcode").text().get();
        throw ESoapFault("The publishing service reported an error: " + text);
    }
    if (!answer || LocalName(answer.name()) != operation + "Response")
        throw EPublisherError("The publishing service's answer to " + operation +
                              " holds no response.");
    // The first element is taken whatever its name, so the service may name its return value
    // freely.
    pugi::xml_node value = FirstElement(answer);
    if (!value)
        throw EPublisherError("The publishing service's answer to " + operation +
                              " holds no return value.");
    std::string href = value.attribute("href").value();
    if (href.size() > 1 && href[0] == '#') {
        pugi::xml_node target;
        // Compares from position 1, past the "#": "#5" finds the child whose id is "5". Only
        // direct children of the Body are searched.
        for (pugi::xml_node n = body.first_child(); n && !target; n = n.next_sibling())
            if (href.compare(1, std::string::npos, n.attribute("id").value()) == 0) target = n;
        if (!target)
            throw EPublisherError("The publishing service's answer to " + operation +
                                  " refers to a value it does not hold.");
        value = target;
    }
    return value.text().get();
}

TSoapPublisher::TSoapPublisher(std::string url) : FURL(std::move(url)) {}

// Sends one envelope and returns the text of the return value. The reply is gathered in memory,
// and the status code then decides how it is read.
std::string TSoapPublisher::Call(const std::string& operation, const std::string& envelope) {
    platform::THttpRequest request;
    request.Method = platform::THttpMethod::Post;
    request.URL = FURL;
    request.UserAgent = DownloadUserAgent;
    // The action is quoted, as SOAP 1.1 asks, and ends in the operation's name, for example
    // "urn:PublishingIntf-IPublisher#UploadDocument".
    request.Headers = {
        std::string("Content-Type: ") + PublisherContract.ContentType,
        std::string("SOAPAction: \"") + PublisherContract.ActionPrefix + operation + "\""};
    request.Body = envelope;
    TStringReceiver receiver;
    platform::THttpReply reply = FTransfer.Perform(request, receiver);
    if (reply.StatusCode == 200) return ReadSoapReturn(receiver.Body, operation);
    // A Fault comes with 500; any other answer is the web server's own.
    try {
        // Called only for the fault it may raise. A value returned with a status other than 200 is
        // ignored, and a body that is no SOAP answer gives way to the HTTP status reported below.
        ReadSoapReturn(receiver.Body, operation);
    } catch (const ESoapFault&) {
        throw;
    } catch (const EPublisherError&) {
    }
    throw EPublisherError("The publishing service could not be reached: " +
                          std::to_string(reply.StatusCode) + " " + reply.StatusText);
}

int32_t TSoapPublisher::RegisterDocument(const TDocumentRegistration& Reg) {
    return IntegerReturn(Call("RegisterDocument", RegisterDocumentEnvelope(Reg)),
                         "RegisterDocument");
}

// Returns the number of characters the service accepted, which the uploader compares with the size
// it sent.
int32_t TSoapPublisher::UploadDocument(int32_t ID, int32_t Part, const std::string& Contents) {
    return IntegerReturn(Call("UploadDocument", UploadDocumentEnvelope(ID, Part, Contents)),
                         "UploadDocument");
}

TFinalizerStatus TSoapPublisher::FinalizeDocument(int32_t ID, int32_t Checksum) {
    // The status travels as a name, not a number; an unknown name is an error and is not counted
    // as a failed finalisation.
    std::string name = Call("FinalizeDocument", FinalizeDocumentEnvelope(ID, Checksum));
    auto status = FinalizerStatusFromName(name);
    if (!status)
        throw EPublisherError(
            "The publishing service answered FinalizeDocument with an unknown "
            "status: " +
            name.substr(0, 80));
    return *status;
}

bool TSoapPublisher::CancelDocument(int32_t ID) {
    return BooleanReturn(Call("CancelDocument", CancelDocumentEnvelope(ID)), "CancelDocument");
}

bool TSoapPublisher::ActivateDocument(int32_t ID) {
    return BooleanReturn(Call("ActivateDocument", ActivateDocumentEnvelope(ID)),
                         "ActivateDocument");
}

std::shared_ptr<IPublisher> MakePublisher() {
    // Makes a new publisher on each call, so the run and its uploader do not share one FTransfer
    // between their threads. The address is looked up anew each time.
    return std::make_shared<TSoapPublisher>(URLManager().GetServiceURL(wsPublisher));
}

}  // namespace orinthe
