/*
 * Turns JSON text into scenes and object trees, and reads the build list into the runtime. A scene
 * goes from its file through Refusing, which parses it, to SceneFromJson, where a Builder creates
 * objects, components and fields recursively and pulls in template files on the way. One
 * LoadContext travels through the whole build and holds the errors, the ids under their current
 * scope and the fixups. Building goes on after many errors so that one attempt reports as much as
 * possible, but a single error means the caller gets null. Fixups run last, once the tree is
 * complete and free of errors. The results are not attached to a runtime here.
 */
#include "engine/core/SceneLoader.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Counts templates inside templates; ordinary children do not add to it. Depths 0 to 15 pass, so a
// template that contains itself is refused at the 17th level instead of recursing without end.
constexpr int kMaxTemplateDepth = 16;

// Template files parsed once and kept while the file stays as it was: a list made from a template
// copies it once per entry. A file written in the last seconds may change again within the file
// system's time stamp granularity, so its text is compared as well (as git does with racy files).
std::shared_ptr<const Json> TemplateDocument(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    // What is known of one template file. A file that failed to parse is kept too, with a null
    // document and its error, so it is not parsed again for each instance.
    struct Entry {
        fs::file_time_type written;
        std::uintmax_t size = 0;
        std::string text;
        std::shared_ptr<const Json> document;
        std::string error;
    };
    // Guards cache, which is shared by the builds of the whole process. The documents are const
    // and shared, so a caller can go on using one after its entry was replaced.
    static std::mutex mutex;
    static std::unordered_map<std::string, Entry> cache;
    std::error_code code;
    const auto written = fs::last_write_time(file, code);
    // When the time stamp cannot be read, size is 0 and same and settled are false, so the outcome
    // is left to the read below.
    const auto size = code ? 0 : fs::file_size(file, code);
    // A file written 1 second ago is not settled and has its text compared; one written 5 seconds
    // ago is trusted by time stamp and size.
    const bool settled = !code && fs::file_time_type::clock::now() - written > std::chrono::seconds(2);
    std::unique_lock lock(mutex);
    auto it = cache.find(file.string());
    const bool same = !code && it != cache.end() && it->second.written == written && it->second.size == size;
    if (same && settled) {
        error = it->second.error;
        return it->second.document;
    }
    // The lock is not held during the disk read, so other threads can use the cache meanwhile. The
    // iterator must be looked up again afterwards, because the map may have changed.
    lock.unlock();
    auto text = Resources::ReadFile(file);
    if (!text) {
        error = "cannot be read";
        return nullptr;
    }
    lock.lock();
    it = cache.find(file.string());
    // Also catches a second thread that read the same text while the first was parsing it: it
    // takes over the finished result.
    if (it != cache.end() && it->second.text == *text) {
        error = it->second.error;
        return it->second.document;
    }
    // The stamps were taken before the text was read. If the file changes in between, the entry
    // carries the old stamp, and the next call sees the difference and reads again.
    Entry entry{written, size, *text, nullptr, {}};
    Json doc;
    if (std::string why; !ParseJson(*text, doc, why)) entry.error = "is not valid JSON: " + why;
    else entry.document = std::make_shared<const Json>(std::move(doc));
    error = entry.error;
    // Taken before entry is moved into the cache.
    std::shared_ptr<const Json> result = entry.document;
    cache[file.string()] = std::move(entry);
    return result;
}

// Builds the objects of one file. A null or false result means the part failed, with the details
// collected in ctx, which must outlive the builder.
class Builder {
public:
    explicit Builder(LoadContext& c) : ctx(c) {}

    std::unique_ptr<GameObject> Object(const Json& j, const std::string& path, int depth);

private:
    std::unique_ptr<GameObject> Plain(const Json& j, const std::string& path, int depth);
    std::unique_ptr<GameObject> Instance(const Json& j, const std::string& path, int depth);
    bool Placement(const Json& j, GameObject& o, const std::string& path);
    bool Components(const Json& list, GameObject& o, const std::string& path);
    bool Fields(const Json& j, Component& c, const TypeInfo& info, const std::string& path, bool allowMeta);
    void RegisterId(const Json& j, GameObject& o, const std::string& path);

    LoadContext& ctx;
    // Numbers the instances that have no id of their own, so that two of the same template get
    // different scopes. The count runs across templates: "#Coin1", then "#Lamp2".
    int autoId = 0;
};

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (auto* k : keys)
        if (key == k) return true;
    return false;
}

// The presence of "template" alone decides whether a node is an instance or a plain object; the
// two accept different members.
std::unique_ptr<GameObject> Builder::Object(const Json& j, const std::string& path, int depth) {
    if (!j.is_object()) {
        ctx.Error(path, "expected an object, found " + detail::TypeWord(j));
        return nullptr;
    }
    if (j.contains("template")) return Instance(j, path, depth);
    return Plain(j, path, depth);
}

// Enters the object under the current scope: "handle" inside instance "door1" becomes
// "door1/handle". Problems go into ctx without a result, and the check of ctx.Ok() at the end
// refuses the file.
void Builder::RegisterId(const Json& j, GameObject& o, const std::string& path) {
    if (!j.contains("id")) return;
    if (!j["id"].is_string() || j["id"].get<std::string>().empty()) {
        ctx.Error(path + ".id", "expected a non-empty text");
        return;
    }
    std::string key = ctx.scope + j["id"].get<std::string>();
    // The first object keeps the id when it is used twice.
    if (!ctx.ids.emplace(key, &o).second) ctx.Error(path + ".id", "the id '" + j["id"].get<std::string>() + "' is used twice");
}

// Touches just the members that are present. Instance relies on this to lay its own values over
// those of the template. After a bad member the rest are still read, so that their errors show up
// as well.
bool Builder::Placement(const Json& j, GameObject& o, const std::string& path) {
    bool ok = true;
    Transform& t = o.GetTransform();
    if (auto it = j.find("name"); it != j.end()) {
        std::string name;
        if (Codec<std::string>::Read(*it, name, ctx, path + ".name")) o.SetName(name);
        else ok = false;
    }
    if (auto it = j.find("tag"); it != j.end()) {
        std::string tag;
        if (Codec<std::string>::Read(*it, tag, ctx, path + ".tag")) o.SetTag(tag);
        else ok = false;
    }
    if (auto it = j.find("layer"); it != j.end()) {
        int layer = 0;
        if (!Codec<int>::Read(*it, layer, ctx, path + ".layer")) {
            ok = false;
        } else if (layer < 0 || layer > 31) {
            ctx.Error(path + ".layer", "a layer is 0..31");
            ok = false;
        } else {
            o.SetLayer(layer);
        }
    }
    if (auto it = j.find("active"); it != j.end()) {
        bool active = true;
        if (Codec<bool>::Read(*it, active, ctx, path + ".active")) o.SetActive(active);
        else ok = false;
    }
    glm::vec3 v;
    if (auto it = j.find("position"); it != j.end()) {
        if (Codec<glm::vec3>::Read(*it, v, ctx, path + ".position")) t.SetLocalPosition(v);
        else ok = false;
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        if (Codec<glm::vec3>::Read(*it, v, ctx, path + ".rotation")) t.SetLocalEulerAngles(v);
        else ok = false;
    }
    if (auto it = j.find("scale"); it != j.end()) {
        if (Codec<glm::vec3>::Read(*it, v, ctx, path + ".scale")) t.SetLocalScale(v);
        else ok = false;
    }
    return ok;
}

// Sets a component's fields from the members of j. With allowMeta, "type" and "enabled" are not
// looked up as fields, so an override under "set" may carry "enabled" too.
bool Builder::Fields(const Json& j, Component& c, const TypeInfo& info, const std::string& path, bool allowMeta) {
    bool ok = true;
    for (auto& [key, value] : j.items()) {
        if (allowMeta && IsOneOf(key, {"type", "enabled"})) continue;
        const FieldInfo* f = info.FindField(key);
        if (!f) {
            ctx.Error(path + "." + key, "unknown field '" + key + "' of " + info.name);
            ok = false;
            continue;
        }
        // Field accessors expect the most-derived object, which is the type the info describes.
        ok = f->read(dynamic_cast<void*>(&c), value, ctx, path + "." + key) && ok;
    }
    if (allowMeta) {
        // Applied after the loop, so the component has its fields before it is switched on or off,
        // wherever "enabled" stands in the file.
        if (auto it = j.find("enabled"); it != j.end()) {
            bool on = true;
            if (Codec<bool>::Read(*it, on, ctx, path + ".enabled")) c.SetEnabled(on);
            else ok = false;
        }
    }
    return ok;
}

bool Builder::Components(const Json& list, GameObject& o, const std::string& path) {
    if (!list.is_array()) {
        ctx.Error(path, "expected a list of components, found " + detail::TypeWord(list));
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string p = path + "[" + std::to_string(i) + "]";
        const Json& cj = list[i];
        // Checked first, since without a type there is nothing to create. The loop then goes on
        // with the next entry, so its error is reported as well.
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.Error(p, "a component needs \"type\"");
            ok = false;
            continue;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = Registry::Find(type);
        // A type that is registered without a create function cannot be placed from a file and is
        // reported as unknown.
        if (!info || !info->create) {
            ctx.Error(p + ".type", "unknown component '" + type + "'");
            ok = false;
            continue;
        }
        // The object holds the component before its fields are read; if a field fails, the
        // component goes away together with the object.
        Component* c = o.AddComponent(info->create());
        ok = Fields(cj, *c, *info, p, true) && ok;
    }
    return ok;
}

// Builds an object with its components and, through Object, its children. An unknown member is an
// error, so a misspelled key is not silently ignored; "comment" is accepted and not used.
std::unique_ptr<GameObject> Builder::Plain(const Json& j, const std::string& path, int depth) {
    bool ok = true;
    for (auto& [key, value] : j.items())
        if (!IsOneOf(key, {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                           "children", "comment"})) {
            ctx.Error(path + "." + key, "unknown object member '" + key + "'");
            ok = false;
        }
    auto o = std::make_unique<GameObject>("GameObject");
    RegisterId(j, *o, path);
    ok = Placement(j, *o, path) && ok;
    if (auto it = j.find("components"); it != j.end()) ok = Components(*it, *o, path + ".components") && ok;
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            ctx.Error(path + ".children", "expected a list of objects");
            ok = false;
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                // depth is passed on unchanged, because a child is not another template level.
                auto child = Object((*it)[i], path + ".children[" + std::to_string(i) + "]", depth);
                if (!child) {
                    ok = false;
                    continue;
                }
                child->GetTransform().SetParent(&o->GetTransform(), false);
                child.release();  // now owned by its parent
            }
        }
    }
    // Dropping o here also frees the children already parented to it, so a subtree comes back
    // complete or not at all.
    if (!ok) return nullptr;
    return o;
}

// Builds the template's root object, then lays the instance's own values over it. Components and
// children are not accepted as direct members; changes inside the template go through "set".
std::unique_ptr<GameObject> Builder::Instance(const Json& j, const std::string& path, int depth) {
    for (auto& [key, value] : j.items())
        if (!IsOneOf(key, {"template", "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "set",
                           "comment"})) {
            ctx.Error(path + "." + key, "unknown template-instance member '" + key + "'");
            return nullptr;
        }
    if (!j["template"].is_string()) {
        ctx.Error(path + ".template", "expected a template name");
        return nullptr;
    }
    std::string name = j["template"].get<std::string>();
    if (depth >= kMaxTemplateDepth) {
        ctx.Error(path + ".template", "templates nest too deep (a template that contains itself?)");
        return nullptr;
    }
    auto file = Resources::FindTemplate(name);
    if (!file) {
        ctx.Error(path + ".template", "no template named '" + name + "'");
        return nullptr;
    }
    std::string why;
    std::shared_ptr<const Json> document = TemplateDocument(*file, why);
    if (!document) {
        ctx.Error(path + ".template", "template '" + name + "' (" + file->string() + ") " + why);
        return nullptr;
    }
    const Json& tj = *document;
    // An id that is not text falls back to an automatic scope name here; RegisterId reports the
    // mistake further down.
    std::string instanceId =
        j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : "#" + name + std::to_string(++autoId);
    std::string outer = ctx.scope;
    // Ids inside the template are kept apart per instance. For an instance "lock" within "door1",
    // the scope grows from "door1/" to "door1/lock/", so two doors can use the same inner ids.
    ctx.scope = outer + instanceId + "/";
    std::string savedFile = ctx.file;
    ctx.file = savedFile + " > template " + name;
    // The path starts afresh because ctx.file now names the template; an error thus points into
    // the template and not at the instance.
    auto o = Object(tj, "", depth + 1);
    ctx.file = savedFile;
    std::string inner = ctx.scope;
    // File and scope are put back before the null check, so a failed template does not leave its
    // scope to the nodes after it.
    ctx.scope = outer;
    if (!o) return nullptr;
    // Registered in the outer scope. If the template's root has the id "body", the instance
    // "door1" is found both as "door1" and as "door1/body".
    RegisterId(j, *o, path);
    // Must follow the building of the template, whose own placement would otherwise win.
    bool ok = Placement(j, *o, path);
    if (auto it = j.find("set"); it != j.end()) {
        if (!it->is_object()) {
            ctx.Error(path + ".set", "expected an object of overrides by id");
            return nullptr;
        }
        for (auto& [localId, overrides] : it->items()) {
            std::string p = path + ".set." + (localId.empty() ? "(root)" : localId);
            GameObject* target = localId.empty() ? o.get() : nullptr;
            if (!target) {
                // Local ids may reach through nested instances: "lock/bolt" in the instance
                // "door1" looks up "door1/lock/bolt".
                auto found = ctx.ids.find(inner + localId);
                if (found != ctx.ids.end()) target = found->second;
            }
            if (!target || !overrides.is_object()) {
                ctx.Error(p, target ? "expected an object" : "template '" + name + "' has no object with id '" + localId + "'");
                ok = false;
                continue;
            }
            for (auto& [key, value] : overrides.items()) {
                if (IsOneOf(key, {"name", "tag", "layer", "active", "position", "rotation", "scale"})) {
                    // Wrapped as a one-member object so that Placement does the reading, with the
                    // same checks as for a normal node.
                    Json one = Json::object();
                    one[key] = value;
                    ok = Placement(one, *target, p) && ok;
                    continue;
                }
                Component* comp = nullptr;
                // Components are addressed by type name, and the first match is taken; a second
                // component of the same type cannot be reached this way.
                for (auto& c : target->Components())
                    if (c->Type() && c->Type()->name == key) {
                        comp = c.get();
                        break;
                    }
                if (!comp || !value.is_object()) {
                    ctx.Error(p + "." + key, comp ? "expected an object of fields" : "no component '" + key + "' there");
                    ok = false;
                    continue;
                }
                ok = Fields(value, *comp, *comp->Type(), p + "." + key, true) && ok;
            }
        }
    }
    if (!ok) return nullptr;
    return o;
}

// Builds the root objects and keeps going after a failed one. A file without "objects" gives a
// scene with no roots, and "settings" is copied unchecked.
std::unique_ptr<Scene> SceneFromJson(const Json& doc, LoadContext& ctx) {
    if (!doc.is_object()) {
        ctx.Error("", "a scene file is an object with \"objects\"");
        return nullptr;
    }
    for (auto& [key, value] : doc.items())
        if (!IsOneOf(key, {"objects", "settings", "comment"})) ctx.Error(key, "unknown scene member '" + key + "'");
    auto scene = std::make_unique<Scene>();
    if (doc.contains("settings")) scene->settings = doc["settings"];
    Builder b(ctx);
    if (auto it = doc.find("objects"); it != doc.end()) {
        if (!it->is_array()) {
            ctx.Error("objects", "expected a list of objects");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                auto o = b.Object((*it)[i], "objects[" + std::to_string(i) + "]", 0);
                if (o) scene->roots.push_back(std::move(o));
            }
        }
    }
    // Fixups wait until the last object exists, so they do not depend on the order in the file.
    // After an error they are skipped, since ctx.ids may still point at objects that were dropped.
    // They can report errors themselves, hence the second check.
    if (ctx.Ok()) ctx.RunFixups();
    if (!ctx.Ok()) return nullptr;
    return scene;
}

// Parses text and builds from it; a refused file logs every error it had and builds nothing.
template <class T, class Build>
std::unique_ptr<T> Refusing(const std::string& text, const std::string& fileName, std::string& error, Build build) {
    LoadContext ctx(fileName);
    Json doc;
    if (std::string why; !ParseJson(text, doc, why)) {
        error = fileName + ": not valid JSON: " + why;
        Log::Error("Refused " + error);
        return nullptr;
    }
    std::unique_ptr<T> built = build(doc, ctx);
    // Both conditions count: some errors, such as a doubled id, are recorded while the build still
    // returns an object.
    if (!built || !ctx.Ok()) {
        // The caller gets the first error, while the log gets the full list.
        error = ctx.FirstError();
        for (auto& e : ctx.errors) Log::Error("Refused " + e);
        return nullptr;
    }
    return built;
}

}  // namespace

std::unique_ptr<Scene> SceneLoader::BuildSceneFromText(const std::string& text, const std::string& fileName,
                                                       std::string& error) {
    return Refusing<Scene>(text, fileName, error, [](const Json& doc, LoadContext& ctx) { return SceneFromJson(doc, ctx); });
}

// Looks the file up under the asset folders. A missing or unreadable file is reported through
// error alone; logging it is up to the caller, whereas Refusing logs the errors of the content.
std::unique_ptr<Scene> SceneLoader::BuildScene(const std::string& relativePath, std::string& error) {
    auto path = Resources::Find(relativePath);
    if (!path) {
        error = "no file " + relativePath + " under the asset folders";
        return nullptr;
    }
    auto text = Resources::ReadFile(*path);
    if (!text) {
        error = "cannot read " + path->string();
        return nullptr;
    }
    return BuildSceneFromText(*text, path->string(), error);
}

std::unique_ptr<GameObject> SceneLoader::BuildObjectFromText(const std::string& text, const std::string& fileName,
                                                             std::string& error) {
    return Refusing<GameObject>(text, fileName, error, [](const Json& doc, LoadContext& ctx) {
        Builder b(ctx);
        auto o = b.Object(doc, "", 0);
        // Same order as for a scene: the fixups come after the whole tree and may still cause a
        // refusal.
        if (o && ctx.Ok()) ctx.RunFixups();
        return ctx.Ok() ? std::move(o) : nullptr;
    });
}

std::unique_ptr<GameObject> SceneLoader::BuildTemplate(const std::string& name, std::string& error) {
    // An instance node makes the template's own ids scoped like any other instance.
    Json node = {{"template", name}};
    // Going through text lets dump escape quotes in the name and reuses the error handling of a
    // normal file. Having no id, the node gets the scope "#Coin1/" for a template named Coin.
    return BuildObjectFromText(node.dump(), "template " + name, error);
}

// Reads the scenes in file order; the position in the list becomes the build index.
bool SceneLoader::LoadBuildList(Runtime& runtime, const std::string& relativePath) {
    auto path = Resources::Find(relativePath);
    if (!path) {
        Log::Error("No build list: " + relativePath + " is not under the asset folders.");
        return false;
    }
    auto text = Resources::ReadFile(*path);
    Json doc;
    // Stands when there is no text, because ParseJson is then not called; otherwise the parser
    // supplies the reason.
    std::string why = "cannot be read";
    if (!text || !ParseJson(*text, doc, why)) {
        Log::Error("Refused build list " + path->string() + ": not valid JSON: " + why);
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        Log::Error("Refused build list " + path->string() + ": expected {\"scenes\": [{\"name\", \"path\"}]}");
        return false;
    }
    // Collected on the side: one bad entry refuses the whole list, and the runtime keeps the one
    // it had.
    std::vector<BuildEntry> entries;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& e = doc["scenes"][i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
            !e["path"].is_string()) {
            Log::Error("Refused build list " + path->string() + ": scenes[" + std::to_string(i) +
                       "] needs a \"name\" and a \"path\"");
            return false;
        }
        entries.push_back({e["name"].get<std::string>(), e["path"].get<std::string>()});
    }
    runtime.Build() = std::move(entries);
    return true;
}

}  // namespace engine
