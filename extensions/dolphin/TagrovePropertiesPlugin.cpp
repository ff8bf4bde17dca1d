// Adds the "Tagrove Free" page to KDE's Properties dialog of one local image.
#include "MetadataPage.h"

#include "extensions/fmcore/PageTexts.h"

#include <KPluginFactory>
#include <KPropertiesDialog>
// Frameworks 6 declares the plugin's base class in a header of its own.
#if QT_VERSION_MAJOR >= 6
#include <KPropertiesDialogPlugin>
#endif

class TagrovePropertiesPlugin : public KPropertiesDialogPlugin {
    Q_OBJECT

public:
    TagrovePropertiesPlugin(QObject* parent, const QVariantList&)
        : KPropertiesDialogPlugin(qobject_cast<KPropertiesDialog*>(parent))
    {
        if (properties->items().size() != 1 || !properties->item().isLocalFile())
            return;
        BindPageCatalogue();
        properties->addPage(new MetadataPage(properties->item().localPath(), TagrovePrograms::Installed()),
                            QStringLiteral("Tagrove Free"));
    }
};

K_PLUGIN_CLASS_WITH_JSON(TagrovePropertiesPlugin, "tagrove-properties.json")

#include "TagrovePropertiesPlugin.moc"
