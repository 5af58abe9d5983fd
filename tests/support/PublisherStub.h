// The publishing service as the tests see it, served on the loopback server: parses the
// envelopes, hands out a number, keeps the parts, and at finalisation decodes, inflates and
// checks the checksum. Modes give the service's refusals and faults; PartDelay slows each part.
#pragma once

#include <pugixml.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "community/Publishing/Core/DocumentChecksums.h"
#include "community/Publishing/Core/DocumentEncoders.h"
#include "support/LoopbackServer.h"

namespace orinthe::test {

inline constexpr const char* kServicePath = "/scripts/OR3Publisher.dll/SOAP/";

// Drops a namespace prefix, so that matching does not depend on the client's choice:
// "SOAP-ENV:Body" gives "Body", and a name without a colon stays whole.
inline std::string Local(const char* name) {
    std::string_view n(name);
    return std::string(n.substr(n.find(':') == std::string_view::npos ? 0 : n.find(':') + 1));
}

// Gives a null node when nothing matches; pugixml reads that as empty text and attributes, so
// lookups can be chained unchecked.
inline pugi::xml_node Child(pugi::xml_node parent, const std::string& name) {
    for (pugi::xml_node c : parent.children())
        if (Local(c.name()) == name) return c;
    return {};
}

// The value goes in unescaped, so it must hold no markup characters.
inline std::string Response(const std::string& operation, const std::string& type,
                            const std::string& value) {
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
           "soap/envelope/\"><SOAP-ENV:Body><NS1:" +
           operation + "Response xmlns:NS1=\"urn:PublishingIntf-IPublisher\"><return xsi:type=\"" +
           type + "\">" + value + "</return></NS1:" + operation +
           "Response></SOAP-ENV:Body>"
           "</SOAP-ENV:Envelope>";
}

// A request enters through Handle, which takes FMutex, records and parses it, and leaves the
// operation to Dispatch. The number given at registration is the key under which the parts are
// kept for finalisation. The public fields can be reached without the private lock, so a test sets
// or reads them while no request is running.
class TPublisherStub {
  public:
    enum class TMode {
        Normal,
        Refuse,
        RefuseNegative,
        ShortAccept,
        CorruptPart,
        Fault,
        Malformed,
        UnknownStatus,
        UploadFault,
        Inactive
    };

    // The headers are recorded before any answer, so refused requests count too. Malformed replies
    // without parsing, Fault only after it, so an unreadable body gets 400 even in that mode.
    TReply Handle(const TRecordedRequest& r) {
        std::unique_lock lock(FMutex);
        Actions.push_back(r.Header("SOAPAction"));
        ContentTypes.push_back(r.Header("Content-Type"));
        if (Mode == TMode::Malformed) return TReply::Text("<SOAP-ENV:Envelope><unclosed", 200);
        pugi::xml_document doc;
        if (!doc.load_string(r.Body.c_str())) return TReply::Text("bad request", 400);
        pugi::xml_node body = Child(doc.document_element(), "Body");
        pugi::xml_node call = body.first_child();
        std::string op = Local(call.name());
        if (Mode == TMode::Fault) return Fault();
        return Dispatch(doc, body, call, op, lock);
    }

    static TReply Fault() {
        return Xml(
            "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas."
            "xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>"
            "SOAP-ENV:Server</faultcode><faultstring>Disk full on server</faultstring>"
            "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
            500);
    }

  private:
    TReply Dispatch(pugi::xml_document&, pugi::xml_node body, pugi::xml_node call,
                    const std::string& op, std::unique_lock<std::mutex>& lock) {
        // Returns before the operation is recorded, so a faulted upload appears in Actions but not
        // in Operations.
        if (Mode == TMode::UploadFault && op == "UploadDocument") return Fault();
        Operations.push_back(op);
        if (op == "RegisterDocument") {
            // Reg is a reference: href "#1" stands for the element of Body whose id is "1", hence
            // the dropped first character.
            std::string href = Child(call, "Reg").attribute("href").value();
            pugi::xml_node reg = body.find_child_by_attribute("id", href.substr(1).c_str());
            Title = Child(reg, "Title").text().get();
            FileSize = Child(reg, "FileSize").text().as_int();
            // A refusal does not reach the increment, so no number is used up; starting from 41,
            // the first accepted document gets 42.
            return Xml(Response(op, "xsd:int",
                                Mode == TMode::Refuse           ? "-1"
                                : Mode == TMode::RefuseNegative ? "-7"
                                                                : std::to_string(++LastID)));
        }
        int id = Child(call, "ID").text().as_int();
        if (op == "UploadDocument") {
            std::string contents = Child(call, "Contents").text().get();
            int part = Child(call, "Part").text().as_int();
            // Swaps one character and keeps the length, so the accepted count still matches and
            // the damage is left for finalisation to find. Part 1 must be longer than ten
            // characters.
            if (Mode == TMode::CorruptPart && part == 1)
                contents[10] = contents[10] == 'A' ? 'B' : 'A';
            // A part sent again under the same number replaces the earlier one.
            Parts[id][part] = contents;
            if (PartDelay.count() > 0) {
                // Without the release, other requests, such as a cancellation, would wait out the
                // delay.
                lock.unlock();
                std::this_thread::sleep_for(PartDelay);
                lock.lock();
            }
            size_t accepted = contents.size() - (Mode == TMode::ShortAccept ? 1 : 0);
            return Xml(Response(op, "xsd:int", std::to_string(accepted)));
        }
        if (op == "FinalizeDocument") {
            std::string encoded;
            // The integer keys put part 2 before part 10, whatever order they came in; the text is
            // joined before it is decoded.
            for (const auto& [n, text] : Parts[id]) encoded += text;
            // Stands unless the checksum agrees; an exception from the decoder leaves it too.
            std::string status = "fsChecksumError";
            try {
                if (BufferChecksum(DecodeDocument(encoded)) ==
                    Child(call, "Checksum").text().as_int())
                    status = "fsSuccess";
            } catch (const std::exception&) {
            }
            if (Mode == TMode::UnknownStatus) status = "fsMaybe";
            return Xml(Response(op, "NS2:TFinalizerStatus", status));
        }
        // Recorded whatever the answer; the reply below is true only for the number given last.
        if (op == "CancelDocument") Cancelled.push_back(id);
        if (op == "ActivateDocument" && Mode == TMode::Inactive)
            return Xml(Response(op, "xsd:boolean", "false"));
        if (op == "ActivateDocument" || op == "CancelDocument")
            return Xml(Response(op, "xsd:boolean", id == LastID ? "true" : "false"));
        return TReply::Text("unknown operation", 500);
    }

  public:
    static TReply Xml(std::string body, int status = 200) {
        TReply reply = TReply::Text(std::move(body), status);
        reply.Headers = {{"Content-Type", "text/xml"}};
        return reply;
    }

    TMode Mode = TMode::Normal;
    int LastID = 41;
    std::string Title;
    int FileSize = 0;
    std::map<int, std::map<int, std::string>> Parts;
    std::vector<std::string> Actions, ContentTypes, Operations;
    std::vector<int> Cancelled;
    std::chrono::milliseconds PartDelay{0};

  private:
    std::mutex FMutex;
};

}  // namespace orinthe::test
