#include "ui/art.h"

#include <QSvgRenderer>
#include <array>
#include <map>
#include <memory>
#include <string>

static void InitArtResources() {
    Q_INIT_RESOURCE(ui_art);
}

namespace vl {

namespace {

QSvgRenderer* Renderer(const char* name) {
    static std::map<std::string, std::unique_ptr<QSvgRenderer>> cache;
    auto& r = cache[name];
    if (!r) r = std::make_unique<QSvgRenderer>(ArtPath(name));
    return r.get();
}

}  // namespace

void InitArt() {
    static bool done = false;
    if (done) return;
    done = true;
    InitArtResources();
}

QString ArtPath(const char* name) {
    return QStringLiteral(":/art/%1.svg").arg(QLatin1String(name));
}

QIcon ArtIcon(const char* name) {
    InitArt();
    return QIcon(ArtPath(name));
}

void PaintArt(QPainter& painter, const char* name, const QRectF& target) {
    InitArt();
    QSvgRenderer* r = Renderer(name);
    if (r->isValid()) r->render(&painter, target);
}

QPixmap ArtPixmap(const char* name, QSize size, qreal dpr) {
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    PaintArt(p, name, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

QSize ArtSize(const char* name) {
    InitArt();
    return Renderer(name)->defaultSize();
}

const char* ControlPictureName(int index) {
    static constexpr std::array<const char*, 11> kNames = {
        "ctrl_new_question", "ctrl_stop",          "ctrl_evaluate",    "ctrl_play_question",
        "ctrl_play_answer",  "ctrl_play_a",        "ctrl_play_b",      "ctrl_begin_clap",
        "ctrl_repeat_clap",  "ctrl_play_original", "ctrl_play_changed"};
    return index >= 0 && index < int(kNames.size()) ? kNames[size_t(index)] : kNames[0];
}

const char* InfoIconName(int icon) {
    static constexpr std::array<const char*, 7> kNames = {
        nullptr,      "info_correct", "info_good",  "info_partly",
        "info_wrong", "info_other",   "info_listen"};
    return icon >= 1 && icon <= 6 ? kNames[size_t(icon)] : nullptr;
}

const char* ExerciseMenuPicture(int exercise) {
    switch (exercise) {
        case 1:
            return "menu_chord";
        case 2:
            return "menu_interval";
        case 3:
            return "menu_compare";
        case 4:
        case 5:
        case 6:
        case 11:
            return "menu_rhythm";
        default:
            return "menu_reserved";
    }
}

const char* ExerciseActionPicture(int exercise) {
    switch (exercise) {
        case 0:
            return "act_overview";
        case 1:
            return "act_ex_chord";
        case 2:
            return "act_ex_interval";
        case 3:
            return "act_ex_compare";
        case 4:
        case 5:
        case 6:
        case 11:
            return "act_ex_rhythm";
        default:
            return "act_ex_reserved";
    }
}

}  // namespace vl
