/*
 * Tests publishing from its pieces upward: the checksum, Base64 and the encoded file, the SOAP
 * envelopes and replies, the uploader's thread, and a publication against a stubbed service. A
 * document is registered to get an id, encoded into a temporary file, sent in numbered parts on
 * the uploader's thread, and finalized with the checksum of the original file. The uploader passes
 * its callbacks to a post function; the end-to-end tests queue them and run them on the test
 * thread once the upload is over. The cutting into parts is tested without a server, through a
 * publisher that just notes what it gets.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <deque>
#include <map>
#include <mutex>

#include "community/Publishing/Core/DocumentChecksums.h"
#include "community/Publishing/Core/DocumentEncoders.h"
#include "community/Publishing/Core/DocumentUploaders.h"
#include "community/Publishing/Core/PublishingIntf.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/CommandLines.h"
#include "maintenance/Connections/Core/URLManagers.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "platform/Files.h"
#include "support/PublisherStub.h"

namespace orinthe {
namespace {

using test::Response;
using test::TPublisherStub;
using test::TRecordedRequest;
using test::TReply;

using test::kServicePath;

// Calls posted by an uploader, run when the test says.
struct TPostQueue {
    // The uploader posts from its own thread, hence the lock.
    void Post(std::function<void()> call) {
        std::lock_guard lock(Mutex);
        Calls.push_back(std::move(call));
    }
    void RunAll() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(Mutex);
            // Swapping under the lock and calling outside it lets a call post again without
            // deadlock; what it posts waits for the next RunAll.
            calls.swap(Calls);
        }
        for (auto& call : calls) call();
    }
    std::mutex Mutex;
    std::deque<std::function<void()>> Calls;
};

// The usual CRC-32 of "abc" is 0x352441C2. Its complement, 0xCADBBE3D, has the top bit set and so
// reads as -891568579 in a signed 32-bit integer.
TEST(DocumentChecksums, ComplementOfTheUsualCRC) {
    EXPECT_EQ(BufferChecksum("abc"), static_cast<int32_t>(0xCADBBE3Du));
    EXPECT_EQ(BufferChecksum("abc"), -891568579);
    test::TTempDir dir;
    EXPECT_EQ(FileChecksum(dir.Write("abc.txt", "abc")), BufferChecksum("abc"));
    // An empty file is refused with a different exception type than a missing one, so callers can
    // tell them apart.
    EXPECT_THROW(FileChecksum(dir.Write("empty.html", "")), EInternalException);
    EXPECT_THROW(FileChecksum(dir.Folder() + "missing.html"), platform::EFileError);
}

TEST(DocumentEncoders, Base64AndTheEncodedFile) {
    // Covers no, one and two filler characters, empty input, and bytes above 0x7F, where a
    // sign-extended char would spoil the result: FF FE FD splits into the six-bit values 63, 63,
    // 59, 61, which are "//79".
    const struct {
        const char* Bytes;
        const char* Text;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.Bytes), c.Text) << c.Bytes;
        EXPECT_EQ(Base64Decode(c.Text), c.Bytes) << c.Text;
    }
    // In turn: a length that is not a multiple of four, a character outside the alphabet, and
    // filler before the end.
    for (const char* bad : {"Zg=", "Z!==", "Zg==Zg=="})
        EXPECT_THROW(Base64Decode(bad), EInternalException) << bad;

    test::TTempDir dir;
    const std::string file = dir.Write("three.html", "abc");
    const std::string encodedFile = EncodeDocument(file);
    EXPECT_EQ(encodedFile.rfind(platform::TempFolder() + "or3", 0), 0u);
    const std::string encoded = platform::ReadWholeFile(encodedFile);
    // EncodeDocument leaves its file to the caller, so the test removes it.
    platform::RemoveFile(encodedFile);
    const std::string stream = Base64Decode(encoded);
    // The stream opens with the length of the original document in four bytes, lowest first: 3 for
    // "abc". The explicit count of 4 is needed because the literal contains zero bytes, at which
    // std::string would otherwise stop.
    EXPECT_EQ(stream.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(stream[4], '\x78');  // a zlib header
    EXPECT_LE(encoded.size(), 680u);
    EXPECT_EQ(DecodeDocument(encoded), "abc");

    // Blockwise equals one-shot; only the end can carry filler.
    std::string big;
    // The bytes run 0, 138, 25 and so on, repeating after 251, so the data holds zeros as well as
    // values above 0x7F.
    for (int i = 0; i < 40000; ++i) big += char((i * 7919) % 251);
    const std::string bigFile = EncodeDocument(dir.Write("big.html", big));
    const std::string bigEncoded = platform::ReadWholeFile(bigFile);
    platform::RemoveFile(bigFile);
    // Filler left between two blocks would make Base64Decode throw, as for "Zg==Zg==" above.
    EXPECT_EQ(bigEncoded, Base64Encode(Base64Decode(bigEncoded)));
    // Both searches agree only if no "=" stands before the last two characters; without any filler
    // both give npos.
    EXPECT_EQ(bigEncoded.find('='), bigEncoded.find_first_of('=', bigEncoded.size() - 2));
    EXPECT_EQ(DecodeDocument(bigEncoded), big);
}

// Whole strings are compared, so the order of attributes, the prefixes and the lack of white space
// between elements are all fixed here.
TEST(PublisherEnvelopes, Golden) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://"
        "schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:SOAP-ENC=\"http://"
        "schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://"
        "schemas.xmlsoap.org/soap/encoding/\">";
    const std::string tail = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    auto op = [](const std::string& name, const std::string& args) {
        return "<NS1:" + name + " xmlns:NS1=\"urn:PublishingIntf-IPublisher\">" + args +
               "</NS1:" + name + ">";
    };
    // Author and title hold characters that must be escaped. The summary ends in a control
    // character that XML 1.0 cannot carry; it is dropped, so "Sum\x01" is sent as "Sum".
    TDocumentRegistration reg{5, "Doe, J & K", "<Advent>", 3, "Sum\x01", "a,b", "x.html", 42, 99};
    const struct {
        // A registration travels by reference: the operation holds href "#1", and the record
        // follows it in the body as a sibling with id "1". The other operations carry their
        // arguments inline, with the checksum as a signed decimal.
        std::string Envelope, Expected;
    } cases[] = {
        {RegisterDocumentEnvelope(reg),
         op("RegisterDocument", "<Reg href=\"#1\"/>") +
             "<NS2:TDocumentRegistration id=\"1\" xsi:type=\"NS2:TDocumentRegistration\" "
             "xmlns:NS2=\"urn:PublishingTypes\"><UserID xsi:type=\"xsd:int\">5</UserID>"
             "<Author xsi:type=\"xsd:string\">Doe, J &amp; K</Author>"
             "<Title xsi:type=\"xsd:string\">&lt;Advent&gt;</Title>"
             "<Category xsi:type=\"xsd:int\">3</Category>"
             "<Summary xsi:type=\"xsd:string\">Sum</Summary>"
             "<Keywords xsi:type=\"xsd:string\">a,b</Keywords>"
             "<FileName xsi:type=\"xsd:string\">x.html</FileName>"
             "<FileSize xsi:type=\"xsd:int\">42</FileSize>"
             "<FileTime xsi:type=\"xsd:int\">99</FileTime></NS2:TDocumentRegistration>"},
        {UploadDocumentEnvelope(7, 2, "QUJD"),
         op("UploadDocument",
            "<ID xsi:type=\"xsd:int\">7</ID><Part xsi:type=\"xsd:int\">2</Part>"
            "<Contents xsi:type=\"xsd:string\">QUJD</Contents>")},
        {FinalizeDocumentEnvelope(7, -891568579),
         op("FinalizeDocument",
            "<ID xsi:type=\"xsd:int\">7</ID>"
            "<Checksum xsi:type=\"xsd:int\">-891568579</Checksum>")},
        {CancelDocumentEnvelope(7), op("CancelDocument", "<ID xsi:type=\"xsd:int\">7</ID>")},
        {ActivateDocumentEnvelope(7), op("ActivateDocument", "<ID xsi:type=\"xsd:int\">7</ID>")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Envelope, head + c.Expected + tail);
}

// An answer needs an envelope, the response element of the operation asked for, and a return value
// in it. Namespace prefixes may vary or be absent. A value may stand behind a reference: "#1"
// leads to the element holding 42, while "#9" leads nowhere and is an error. A fault is passed on
// with its own text.
TEST(PublisherEnvelopes, RepliesThatAreNoAnswer) {
    const struct {
        std::string Reply;
        const char* Error;  // nullptr: the value "42"
    } cases[] = {
        {Response("RegisterDocument", "xsd:int", "42"), nullptr},
        {"<E:Envelope xmlns:E=\"e\"><E:Body><R:RegisterDocumentResponse xmlns:R=\"r\"><return "
         "href=\"#1\"/></R:RegisterDocumentResponse><v id=\"1\">42</v></E:Body></E:Envelope>",
         nullptr},
        {"<Envelope><Body><Fault><faultstring>No such user</faultstring></Fault></Body></Envelope>",
         "reported an error: No such user"},
        {"<Envelope><Body><OtherResponse><return>1</return></OtherResponse></Body></Envelope>",
         "holds no response"},
        {"<Envelope><Body><RegisterDocumentResponse/></Body></Envelope>", "holds no return value"},
        {"<Envelope><Body><RegisterDocumentResponse><return "
         "href=\"#9\"/></RegisterDocumentResponse>"
         "</Body></Envelope>",
         "does not hold"},
        {"<html><body>Internal error</body></html>", "not a SOAP envelope"},
        {"<Envelope><Body><RegisterDocumentResponse><return>" + std::string(1 << 20, '<'),
         "not a SOAP envelope"},
        {"", "not a SOAP envelope"},
    };
    for (const auto& c : cases) {
        if (!c.Error) {
            EXPECT_EQ(ReadSoapReturn(c.Reply, "RegisterDocument"), "42");
            continue;
        }
        try {
            ReadSoapReturn(c.Reply, "RegisterDocument");
            // Reached when nothing was thrown. The reply is cut to 60 characters because one of
            // them is over a megabyte long.
            ADD_FAILURE() << "no error for " << c.Reply.substr(0, 60);
        } catch (const EPublisherError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
    }
}

class Publishing : public test::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        SetCommandLineParams({});
        URLs.Emplace();
        Server.Serve(kServicePath, [this](const TRecordedRequest& r) { return Stub.Handle(r); });
        Document = Dir.Write("My Documents/advent.html", MakeDocument(50000));
    }
    void TearDown() override {
        URLs.Reset();
        OnlineFixture::TearDown();
    }
    // Adds whole numbers, "0 7919 15838 " and so on, so the text can pass the size asked for by up
    // to six characters: the longest piece is six digits and a space.
    static std::string MakeDocument(int size) {
        std::string text = "<html><body>";
        for (int i = 0; static_cast<int>(text.size()) < size; ++i)
            text += std::to_string(i * 7919 % 104729) + " ";
        return text;
    }
    // Register, upload on a thread, finalise: the status, or the thread's error.
    TFinalizerStatus Publish(std::string* error = nullptr, int* shortAccepts = nullptr) {
        auto publisher = MakePublisher();
        TDocumentRegistration reg = RegistrationForFile(Document);
        reg.Title = "Advent";
        int32_t id = publisher->RegisterDocument(reg);
        EXPECT_GT(id, 0);
        std::string encodedName;
        TPostQueue queue;
        int32_t lastPart = 0, partCount = 0, shorts = 0;
        bool done = false;
        {
            // Locals die in reverse order, so the uploader is gone before the encoded document
            // that owns the file. The name is copied out so that the file's removal can be checked
            // after the block.
            TEncodedDocument encoded(Document);
            encodedName = encoded.FileName();
            // The uploader gets a publisher of its own instead of sharing the one used on the test
            // thread.
            TDocumentUploader uploader(
                MakePublisher(), encoded.FileName(), id,
                [&queue](std::function<void()> c) { queue.Post(std::move(c)); });
            uploader.SetOnProgress(
                [&](int32_t part, int32_t count) { lastPart = part, partCount = count; });
            uploader.SetOnShortAccept([&](int32_t) { ++shorts; });
            uploader.SetOnTerminate([&] { done = true; });
            uploader.Start();
            uploader.WaitFor();
            // Has to follow WaitFor, when the upload has made its posts, and come before the
            // uploader is destroyed. The callbacks run here on the test thread, so the locals they
            // change need no lock.
            queue.RunAll();
            if (error) *error = uploader.ErrorMessage();
        }
        EXPECT_FALSE(platform::FileExists(encodedName));
        EXPECT_TRUE(done);
        EXPECT_EQ(lastPart, partCount);
        if (shortAccepts) *shortAccepts = shorts;
        // The checksum is that of the original document, not of the encoded text, so the service
        // has to decode the parts before it can compare.
        return publisher->FinalizeDocument(id, FileChecksum(Document));
    }

    TRegistered<TURLManager> URLs;
    TPublisherStub Stub;
    std::string Document;
};

TEST_F(Publishing, EndToEndAgainstTheService) {
    EXPECT_EQ(Publish(), TFinalizerStatus::fsSuccess);
    EXPECT_EQ(Stub.Title, "Advent");
    // The sum comes down to the document's full length, which may lie slightly above 50000 because
    // MakeDocument finishes its last number.
    EXPECT_EQ(Stub.FileSize, 50000 + (MakeDocument(50000).size() - 50000));
    EXPECT_GT(Stub.Parts[42].size(), 1u);
    EXPECT_TRUE(MakePublisher()->ActivateDocument(42));
    // Document 7 was not registered here; the answer is false, not an exception.
    EXPECT_FALSE(MakePublisher()->ActivateDocument(7));
    // The inner quotes are part of the recorded value.
    EXPECT_EQ(Stub.Actions.front(), "\"urn:PublishingIntf-IPublisher#RegisterDocument\"");
    EXPECT_EQ(Stub.Actions.back(), "\"urn:PublishingIntf-IPublisher#ActivateDocument\"");
    for (const auto& type : Stub.ContentTypes) EXPECT_EQ(type, "text/xml");
}

TEST_F(Publishing, DamagedAndShortParts) {
    Stub.Mode = TPublisherStub::TMode::CorruptPart;
    EXPECT_EQ(Publish(), TFinalizerStatus::fsChecksumError);
    Stub.Mode = TPublisherStub::TMode::ShortAccept;
    int shorts = 0;
    Publish(nullptr, &shorts);
    // This is the second publication in the test, so its parts are looked up by LastID instead of
    // a fixed 42.
    EXPECT_EQ(shorts, static_cast<int>(Stub.Parts[Stub.LastID].size()));
}

TEST_F(Publishing, ServiceErrorsAreClear) {
    const struct {
        TPublisherStub::TMode Mode;
        const char* Error;
    } cases[] = {
        {TPublisherStub::TMode::Fault, "Disk full on server"},
        {TPublisherStub::TMode::Malformed, "not a SOAP envelope"},
    };
    for (const auto& c : cases) {
        Stub.Mode = c.Mode;
        try {
            MakePublisher()->RegisterDocument(RegistrationForFile(Document));
            ADD_FAILURE() << c.Error;
        } catch (const EPublisherError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
    }
    Stub.Mode = TPublisherStub::TMode::Refuse;
    // A refusal is an ordinary answer: it comes back as the id -1 without an exception, so callers
    // have to check the id. A finalizing status that is not known does throw.
    EXPECT_EQ(MakePublisher()->RegisterDocument(RegistrationForFile(Document)), -1);
    Stub.Mode = TPublisherStub::TMode::UnknownStatus;
    EXPECT_THROW(MakePublisher()->FinalizeDocument(1, 2), EPublisherError);
    TReply cut = TPublisherStub::Xml(Response("ActivateDocument", "xsd:boolean", "true"));
    cut.CutAfter = 40;
    // Replaces the stub's handler, so Stub.Mode has no effect from here on. A reply cut short is a
    // failure of the connection, EHttpError, and is not reported as an unreadable envelope.
    Server.Serve(kServicePath, cut);
    EXPECT_THROW(MakePublisher()->ActivateDocument(1), platform::EHttpError);
    // An HTTP error status whose body is not SOAP becomes an EPublisherError that names the
    // number, for example "could not be reached: 404".
    for (int status : {404, 500}) {
        Server.Serve(kServicePath, TReply::Text("<html>Not here</html>", status));
        try {
            MakePublisher()->ActivateDocument(1);
            ADD_FAILURE() << status;
        } catch (const EPublisherError& e) {
            EXPECT_NE(std::string(e.what()).find("could not be reached: " + std::to_string(status)),
                      std::string::npos)
                << e.what();
        }
    }
    auto down = ServerDown();
    EXPECT_THROW(MakePublisher()->ActivateDocument(1), platform::EHttpError);
}

TEST_F(Publishing, ThreadFailuresStayInTheThread) {
    // The fault comes once the upload runs.
    auto publisher = MakePublisher();
    int32_t id = publisher->RegisterDocument(RegistrationForFile(Document));
    std::string encoded = EncodeDocument(Document);
    Stub.Mode = TPublisherStub::TMode::Fault;
    // No callbacks are set, so the post function can stay empty; the outcome is read from the
    // object after WaitFor.
    TDocumentUploader uploader(MakePublisher(), encoded, id, {});
    uploader.Start();
    uploader.WaitFor();
    EXPECT_TRUE(uploader.Failed());
    EXPECT_NE(uploader.ErrorMessage().find("Disk full on server"), std::string::npos);
    // The fault came on the first part and no further part was tried.
    EXPECT_EQ(uploader.Part(), 1);
    // The missing file is discovered on the thread, so neither the constructor nor Start throws.
    TDocumentUploader missing(MakePublisher(), Dir.Folder() + "gone.tmp", id, {});
    missing.Start();
    missing.WaitFor();
    EXPECT_TRUE(missing.Failed());
    // EncodeDocument was called directly, so there is no TEncodedDocument to remove the file.
    platform::RemoveFile(encoded);
}

// Counts the parts sent, no network.
class TCountingPublisher : public IPublisher {
  public:
    int32_t RegisterDocument(const TDocumentRegistration&) override { return 1; }
    // Returning the full length tells the uploader that the part was accepted whole.
    int32_t UploadDocument(int32_t, int32_t part, const std::string& contents) override {
        Sizes.push_back(static_cast<int>(contents.size()));
        Parts.push_back(part);
        return static_cast<int32_t>(contents.size());
    }
    TFinalizerStatus FinalizeDocument(int32_t, int32_t) override {
        return TFinalizerStatus::fsSuccess;
    }
    bool CancelDocument(int32_t) override { return true; }
    bool ActivateDocument(int32_t) override { return true; }
    // Filled on the uploader's thread without a lock, so read them after WaitFor.
    std::vector<int> Sizes, Parts;
};

// The file is cut by length alone, whatever it holds: 40000 characters give 16384, 16384 and 7232,
// and 16385 leave a single character for a second part. An empty file sends nothing and is not a
// failure.
TEST(DocumentUploaders, PartsOfTheEncodedFile) {
    test::TTempDir dir;
    const struct {
        int Characters;
        bool TerminateFirst;
        std::vector<int> Sizes;
    } cases[] = {
        {16384, false, {16384}}, {16385, false, {16384, 1}}, {40000, false, {16384, 16384, 7232}},
        {0, false, {}},          {40000, true, {}},
    };
    for (const auto& c : cases) {
        auto publisher = std::make_shared<TCountingPublisher>();
        std::string file =
            dir.Write("enc.txt", std::string(static_cast<size_t>(c.Characters), 'Q'));
        TDocumentUploader uploader(publisher, file, 1, {});
        // Terminating before Start sends no part and does not count as a failure, yet PartCount
        // still gives the number the whole file needs.
        if (c.TerminateFirst) uploader.Terminate();
        uploader.Start();
        uploader.WaitFor();
        EXPECT_EQ(publisher->Sizes, c.Sizes) << c.Characters;
        EXPECT_EQ(uploader.PartCount(), TDocumentUploader::PartsOf(c.Characters));
        EXPECT_FALSE(uploader.Failed()) << uploader.ErrorMessage();
        // Part numbers start at 1 and rise without gaps, in the order of sending.
        for (size_t i = 0; i < publisher->Parts.size(); ++i)
            EXPECT_EQ(publisher->Parts[i], int(i) + 1);
    }
}

}  // namespace
}  // namespace orinthe
