// What the community tests share: a loopback server standing in for the maker's web server,
// a fake of the program around the community flows, and the cached category tree as the
// download scanner's paths.
#pragma once

#include <string>
#include <vector>

#include "community/Library/Core/CLCategories.h"
#include "community/Tasks/Core/CommunityHosts.h"
#include "foundation/Links/ServerInfo.h"
#include "platform/HttpTransfers.h"
#include "support/LoopbackServer.h"

namespace orinthe::test {

// The cached tree of the sources, as the community layer gives it to the download scanner.
class TTreePathsSource : public IDownloadCategoryPathsSource {
  public:
    explicit TTreePathsSource(const TCommunityLibrarySources& sources) : FSources(sources) {}
    std::unique_ptr<IDownloadCategoryPaths> LoadCategoryPaths() override {
        return LoadCommunityLibraryTree(FSources);
    }

  private:
    const TCommunityLibrarySources& FSources;
};

class TCommunityServer {
  public:
    TCommunityServer() : FSaved(GetServer(siHttp)), FSettings(platform::HttpSettings()) {
        SetServer(siHttp, {Server.Host(), "", ""});
        Server.Serve("/or3/", TReply::Text("ok"));
        platform::THttpSettings quick = FSettings;
        quick.ConnectTimeout = std::chrono::seconds(5);
        quick.StallLimit = std::chrono::seconds(2);
        platform::SetHttpSettings(quick);
    }
    ~TCommunityServer() {
        SetServer(siHttp, FSaved);
        platform::SetHttpSettings(FSettings);
    }
    // Points server 0 at a port where nothing listens.
    void Close() {
        SetServer(siHttp, {"127.0.0.1:" + std::to_string(TLoopbackServer::ClosedPort()), "", ""});
    }

    TLoopbackServer Server;

  private:
    TServerInfo FSaved;
    platform::THttpSettings FSettings;
};

class TFakeHost : public ICommunityHost {
  public:
    void ShowBusyBox(const std::string& text) override {
        Busy.push_back(text);
        ++Shown;
    }
    void HideBusyBox() override { --Shown; }
    bool IsCtrlDown() override { return Ctrl; }
    TDiscussionServerState* ServerState() override { return State; }
    void ShowHTMLMessage(const std::string& url) override { Pages.push_back(url); }
    bool ExecuteCommunityLoginDialog() override {
        ++Dialogs;
        return DialogAnswer;
    }

    std::vector<std::string> Busy, Pages;
    int Shown = 0, Dialogs = 0;
    bool Ctrl = false, DialogAnswer = false;
    TDiscussionServerState* State = nullptr;
};

}  // namespace orinthe::test
