/*
 * Translates between the JSON exchanged with the page and the program's plain value types, in both
 * directions. The readers report no errors: a missing key or a value of the wrong type becomes a
 * default, and a missing nested object is read as an empty one, so its members get their defaults
 * too. FormRequestFromJson does more than copy: it encodes a form's entries into the URL or body
 * of a request.
 */
#include "ui/BrowserPageState.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QUrl>

#include <utility>

#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

// Only a JSON string is taken: the number 5 gives "", not "5".
std::string Str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().toStdString();
}

// Goes through double because JSON numbers may have fractions: 12.7 becomes 12, where toInt would
// give the fallback.
int32_t Int(const QJsonObject& o, const char* key, int32_t fallback = 0) {
    return static_cast<int32_t>(o.value(QLatin1String(key)).toDouble(fallback));
}

bool Bool(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toBool(false);
}

QJsonObject Obj(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toObject();
}

// A missing or unknown reason counts as srLoad.
TScrollReason ReasonFromText(const std::string& reason) {
    if (reason == "user") return TScrollReason::srUser;
    if (reason == "program") return TScrollReason::srProgram;
    if (reason == "resize") return TScrollReason::srResize;
    return TScrollReason::srLoad;
}

}  // namespace

TScrollState ScrollStateFromJson(const QJsonObject& o) {
    TScrollState s;
    s.Reason = ReasonFromText(Str(o, "reason"));
    // Read as a double, which holds whole numbers exactly up to 2^53.
    s.Sequence = static_cast<uint64_t>(o.value(QLatin1String("seq")).toDouble(0));
    s.TopAnchor = Str(o, "top");
    // -1 keeps a missing index apart from 0, a real first index.
    s.TopAnchorIndex = Int(o, "topIndex", -1);
    s.MiddleAnchor = Str(o, "middle");
    s.MiddleAnchorIndex = Int(o, "middleIndex", -1);
    s.AnchorCount = Int(o, "anchors");
    s.ScrollX = Int(o, "x");
    s.ScrollY = Int(o, "y");
    s.ClientWidth = Int(o, "width");
    s.ClientHeight = Int(o, "height");
    s.ScrollHeight = Int(o, "scrollHeight");
    // Missing means found, so only an explicit false reports a failure.
    s.Found = o.value(QLatin1String("found")).toBool(true);
    return s;
}

TSelectionPoint SelectionPointFromJson(const QJsonObject& o) {
    TSelectionPoint p;
    p.AnchorId = Str(o, "anchor");
    p.AnchorIndex = Int(o, "anchorIndex", -1);
    p.Offset = Int(o, "offset");
    p.TextFromAnchor = Str(o, "text");
    return p;
}

TSelectionState SelectionStateFromJson(const QJsonObject& o) {
    TSelectionState s;
    // A record without the key counts as collapsed, that is, as having nothing selected.
    s.Collapsed = o.value(QLatin1String("collapsed")).toBool(true);
    s.Text = Str(o, "text");
    s.Html = Str(o, "html");
    s.ParentClass = Str(o, "parentClass");
    s.Start = SelectionPointFromJson(Obj(o, "start"));
    s.End = SelectionPointFromJson(Obj(o, "end"));
    return s;
}

// Array order is kept, and an entry that is no object still yields a blank form or field, so the
// indexes match the page's and can be used in a TFormFieldUpdate.
std::vector<TFormState> FormStatesFromJson(const QJsonObject& o) {
    std::vector<TFormState> forms;
    for (const QJsonValue& fv : o.value(QLatin1String("forms")).toArray()) {
        const QJsonObject f = fv.toObject();
        TFormState form;
        form.Name = Str(f, "name");
        for (const QJsonValue& ev : f.value(QLatin1String("fields")).toArray()) {
            const QJsonObject e = ev.toObject();
            TFormField field;
            field.Tag = Str(e, "tag");
            field.Type = Str(e, "type");
            field.Name = Str(e, "name");
            field.Value = Str(e, "value");
            field.Checked = Bool(e, "checked");
            for (const QJsonValue& ov : e.value(QLatin1String("options")).toArray()) {
                const QJsonObject op = ov.toObject();
                // Filled by position: the order must stay that of TFormOption's members.
                field.Options.push_back({Str(op, "value"), Str(op, "text"), Bool(op, "selected")});
            }
            form.Fields.push_back(std::move(field));
        }
        forms.push_back(std::move(form));
    }
    return forms;
}

TCommandStates CommandStatesFromJson(const QJsonObject& o) {
    TCommandStates states;
    const QJsonObject commands = Obj(o, "commands");
    // The keys are the command names, so a command the page did not report has no entry in the
    // result.
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        states[it.key().toStdString()] = {Bool(c, "enabled"), Bool(c, "state"), Str(c, "value")};
    }
    return states;
}

TPointTarget PointTargetFromJson(const QJsonObject& o) {
    TPointTarget t;
    t.Tag = Str(o, "tag");
    t.Id = Str(o, "id");
    t.ClassName = Str(o, "className");
    t.ParentClass = Str(o, "parentClass");
    t.Alt = Str(o, "alt");
    t.ImageSrc = Str(o, "imageSrc");
    t.LinkHref = Str(o, "linkHref");
    t.Editable = Bool(o, "editable");
    t.Point = SelectionPointFromJson(Obj(o, "point"));
    return t;
}

TPageWord PageWordFromJson(const QJsonObject& o) {
    return {Str(o, "text"), Str(o, "parentClass"), Str(o, "parentValue")};
}

Qt::KeyboardModifiers ModifiersFromJson(const QJsonObject& o) {
    Qt::KeyboardModifiers m;
    if (Bool(o, "ctrl")) m |= Qt::ControlModifier;
    if (Bool(o, "shift")) m |= Qt::ShiftModifier;
    if (Bool(o, "alt")) m |= Qt::AltModifier;
    if (Bool(o, "meta")) m |= Qt::MetaModifier;
    return m;
}

QJsonObject FormFieldUpdateToJson(const TFormFieldUpdate& update) {
    QJsonArray selected;
    // One boolean for each entry, in order: selecting the second of three options sends false,
    // true, false.
    for (bool b : update.SelectedOptions) selected.append(b);
    return QJsonObject{{"form", update.Form},
                       {"field", update.Field},
                       {"value", QString::fromStdString(update.Value)},
                       {"checked", update.Checked},
                       {"selected", selected}};
}

TLinkRequest FormRequestFromJson(const QJsonObject& o) {
    TLinkRequest r;
    r.Kind = TLinkKind::lkForm;
    r.Href = Str(o, "url");
    // Url starts as the form's action and is replaced only when the fields go into the query; Href
    // keeps the action as reported.
    r.Url = r.Href;
    r.Target = Str(o, "target");
    // A list of pairs, not a map, keeps the order of the entries and repeated names, such as
    // checkboxes sharing one name.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const QJsonValue& ev : o.value(QLatin1String("entries")).toArray()) {
        const QJsonArray e = ev.toArray();
        // at() past the end gives an undefined value, so an entry with only a name gets an empty
        // value.
        entries.emplace_back(e.at(0).toString().toStdString(), e.at(1).toString().toStdString());
    }
    const std::string enctype = Str(o, "enctype");
    auto urlEncoded = [&entries] {
        std::string text;
        for (const auto& [name, value] : entries) {
            // Each pair adds at least "=", so text is empty only before the first one: a=1 and b=2
            // give "a=1&b=2".
            if (!text.empty()) text += '&';
            text += FormURLEncode(name) + "=" + FormURLEncode(value);
        }
        return text;
    };
    // Only "post" in lower case sends a body; another method, or none, takes the query path.
    if (Str(o, "method") != "post") {
        // The fields take the place of the action's query.
        QUrl url(QString::fromStdString(r.Href));
        // With the action "/find?old=1" and the field q=x the result is "/find?q=x".
        url.setQuery(QString::fromStdString(urlEncoded()));
        r.Url = url.toString(QUrl::FullyEncoded).toStdString();
        return r;
    }
    r.Method = "POST";
    if (enctype == "multipart/form-data") {
        // The boundary must not occur in a value, or the body would be split there; 64 random bits
        // make that very unlikely.
        const std::string boundary =
            "----OrintheForm" + std::to_string(QRandomGenerator::global()->generate64());
        r.ContentType = "multipart/form-data; boundary=" + boundary;
        for (const auto& [name, value] : entries) {
            // A quote or line break would end the quoted name or its header early, so these are
            // percent-encoded: a"b becomes a%22b.
            std::string quoted;
            for (char c : name)
                quoted += c == '"'    ? "%22"
                          : c == '\r' ? "%0D"
                          : c == '\n' ? "%0A"
                                      : std::string(1, c);
            // Each part opens with two dashes before the boundary, and the blank line separates
            // its header from the value, which goes in unchanged.
            r.Body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted +
                      "\"\r\n\r\n" + value + "\r\n";
        }
        // The two dashes after the boundary mark the end of the body; a form without entries
        // consists of this line alone.
        r.Body += "--" + boundary + "--\r\n";
    } else if (enctype == "text/plain") {
        r.ContentType = "text/plain";
        for (const auto& [name, value] : entries) r.Body += name + "=" + value + "\r\n";
    } else {
        // Also the case for a missing or unknown enctype.
        r.ContentType = "application/x-www-form-urlencoded";
        r.Body = urlEncoded();
    }
    return r;
}

QJsonObject PageElementToJson(const TPageElement& element) {
    // Name and value pairs in an array keep the order of Attributes; a QJsonObject would sort them
    // by name.
    QJsonArray attributes;
    for (const auto& [name, value] : element.Attributes)
        attributes.append(QJsonArray{QString::fromStdString(name), QString::fromStdString(value)});
    return QJsonObject{{"tag", QString::fromStdString(element.Tag)},
                       {"attributes", attributes},
                       {"text", QString::fromStdString(element.Text)}};
}

QJsonObject PageMarkerToJson(const TPageMarker& marker) {
    // Any place other than the two named here is sent as "content".
    const char* place = marker.Place == TMarkerPlace::mpAfterAnchor  ? "afterAnchor"
                        : marker.Place == TMarkerPlace::mpAfterClass ? "afterClass"
                                                                     : "content";
    QJsonObject o{{"anchor", QString::fromStdString(marker.AnchorId)},
                  {"place", QLatin1String(place)},
                  {"className", QString::fromStdString(marker.ClassName)}};
    // The page gets either "element" or "html", not both; non-empty Html takes precedence and
    // Element is then ignored.
    if (marker.Html.empty())
        o.insert("element", PageElementToJson(marker.Element));
    else
        o.insert("html", QString::fromStdString(marker.Html));
    return o;
}

}  // namespace orinthe
