<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Localize</name>
    <message>
        <source>Localize.kOpenT</source>
        <extracomment>Open...</extracomment>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Localize.kFile</source>
        <extracomment>File</extracomment>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Localize.kClose</source>
        <extracomment>Close</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Localize.kEdit</source>
        <extracomment>Edit</extracomment>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Localize.kAboutBrisquel</source>
        <extracomment>About Brisquel...</extracomment>
        <translation>Über Brisquel...</translation>
    </message>
    <message>
        <source>Localize.kUndo</source>
        <extracomment>Undo</extracomment>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Localize.kCut</source>
        <extracomment>Cut</extracomment>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Localize.kCopy</source>
        <extracomment>Copy</extracomment>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Localize.kClear</source>
        <extracomment>Clear</extracomment>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Localize.kSelectAll</source>
        <extracomment>Select All</extracomment>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Localize.kPaste</source>
        <extracomment>Paste</extracomment>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Localize.kExportOne</source>
        <extracomment>Export One...</extracomment>
        <translation>Eins exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportAll</source>
        <extracomment>Export All...</extracomment>
        <translation>Alle exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportChecked</source>
        <extracomment>Export Checked...</extracomment>
        <translation>Markierte exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportSelected</source>
        <extracomment>Export Selected...</extracomment>
        <translation>Ausgewählte exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportSelectedasm4a</source>
        <extracomment>Export Selected as m4a...</extracomment>
        <translation>Ausgewählte als m4a exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportingT</source>
        <extracomment>Exporting...</extracomment>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Localize.kFileName</source>
        <extracomment>File name</extracomment>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Localize.kExt</source>
        <extracomment>Ext.</extracomment>
        <translation>Erw.</translation>
    </message>
    <message>
        <source>Localize.kUnzipSize</source>
        <extracomment>Unzip Size</extracomment>
        <translation>Entpackt</translation>
    </message>
    <message>
        <source>Localize.kZipSize</source>
        <extracomment>Zip Size</extracomment>
        <translation>Gepackt</translation>
    </message>
    <message>
        <source>Localize.kPreview</source>
        <extracomment>Preview</extracomment>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Localize.kImage</source>
        <extracomment>Image</extracomment>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Localize.kMask</source>
        <extracomment>Mask</extracomment>
        <translation>Maske</translation>
    </message>
    <message>
        <source>Localize.kChecker</source>
        <extracomment>Checker</extracomment>
        <translation>Karo</translation>
    </message>
    <message>
        <source>Localize.kBlank</source>
        <extracomment>Blank</extracomment>
        <translation>Leer</translation>
    </message>
    <message>
        <source>Localize.kColorT</source>
        <extracomment>Color...</extracomment>
        <translation>Farbe...</translation>
    </message>
    <message>
        <source>Localize.kSelectBackgroundcolor</source>
        <extracomment>Select Background color...</extracomment>
        <translation>Hintergrundfarbe wählen...</translation>
    </message>
    <message>
        <source>Localize.kSelectazipipafile</source>
        <extracomment>Select a zip/ipa file</extracomment>
        <translation>Eine zip/ipa-Datei wählen</translation>
    </message>
    <message>
        <source>Localize.kUpPar</source>
        <extracomment>Up %</extracomment>
        <translation>Vergrößern %</translation>
    </message>
    <message>
        <source>Localize.kDownPar</source>
        <extracomment>Down %</extracomment>
        <translation>Verkleinern %</translation>
    </message>
</context>
<context>
    <name>PicCC</name>
    <message>
        <source>PicCC.kZoomIn</source>
        <extracomment>Zoom In</extracomment>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>PicCC.kZoomOut</source>
        <extracomment>Zoom Out</extracomment>
        <translation>Verkleinern</translation>
    </message>
</context>
<context>
    <name>Window1</name>
    <message>
        <source>Window1.kMediaNotWritten</source>
        <extracomment>This sound or movie could not be written to a scratch file.</extracomment>
        <translation>Dieser Ton oder Film konnte nicht in eine temporäre Datei geschrieben werden.</translation>
    </message>
    <message>
        <source>Window1.kMediaUnavailable</source>
        <extracomment>Sounds and movies cannot be played: the media module is missing.</extracomment>
        <translation>Töne und Filme können nicht abgespielt werden: das Medienmodul fehlt.</translation>
    </message>
</context>
<context>
    <name>PaneText</name>
    <message>
        <source>PaneText.kRestNotShown</source>
        <extracomment>[The rest of this text, %1 bytes, is not shown here. Export the entry to see all of it.]</extracomment>
        <translation>[Der Rest dieses Textes, %1 Bytes, wird hier nicht angezeigt. Exportieren Sie den Eintrag, um alles zu sehen.]</translation>
    </message>
</context>
</TS>
