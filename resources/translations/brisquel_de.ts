<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Localize</name>
    <message>
        <source>Localize.kOpenT</source>
        <comment>Open...</comment>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Localize.kFile</source>
        <comment>File</comment>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Localize.kClose</source>
        <comment>Close</comment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Localize.kEdit</source>
        <comment>Edit</comment>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Localize.kAboutBrisquel</source>
        <comment>About Brisquel...</comment>
        <translation>Über Brisquel...</translation>
    </message>
    <message>
        <source>Localize.kUndo</source>
        <comment>Undo</comment>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Localize.kCut</source>
        <comment>Cut</comment>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Localize.kCopy</source>
        <comment>Copy</comment>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Localize.kClear</source>
        <comment>Clear</comment>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Localize.kSelectAll</source>
        <comment>Select All</comment>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Localize.kPaste</source>
        <comment>Paste</comment>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Localize.kExportOne</source>
        <comment>Export One...</comment>
        <translation>Eins exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportAll</source>
        <comment>Export All...</comment>
        <translation>Alle exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportChecked</source>
        <comment>Export Checked...</comment>
        <translation>Markierte exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportSelected</source>
        <comment>Export Selected...</comment>
        <translation>Ausgewählte exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportSelectedasm4a</source>
        <comment>Export Selected as m4a...</comment>
        <translation>Ausgewählte als m4a exportieren...</translation>
    </message>
    <message>
        <source>Localize.kExportingT</source>
        <comment>Exporting...</comment>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Localize.kFileName</source>
        <comment>File name</comment>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Localize.kExt</source>
        <comment>Ext.</comment>
        <translation>Erw.</translation>
    </message>
    <message>
        <source>Localize.kUnzipSize</source>
        <comment>Unzip Size</comment>
        <translation>Entpackt</translation>
    </message>
    <message>
        <source>Localize.kZipSize</source>
        <comment>Zip Size</comment>
        <translation>Gepackt</translation>
    </message>
    <message>
        <source>Localize.kPreview</source>
        <comment>Preview</comment>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Localize.kImage</source>
        <comment>Image</comment>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Localize.kMask</source>
        <comment>Mask</comment>
        <translation>Maske</translation>
    </message>
    <message>
        <source>Localize.kChecker</source>
        <comment>Checker</comment>
        <translation>Schachbrett</translation>
    </message>
    <message>
        <source>Localize.kBlank</source>
        <comment>Blank</comment>
        <translation>Leer</translation>
    </message>
    <message>
        <source>Localize.kColorT</source>
        <comment>Color...</comment>
        <translation>Farbe...</translation>
    </message>
    <message>
        <source>Localize.kSelectBackgroundcolor</source>
        <comment>Select Background color...</comment>
        <translation>Hintergrundfarbe wählen...</translation>
    </message>
    <message>
        <source>Localize.kSelectazipipafile</source>
        <comment>Select a zip/ipa file</comment>
        <translation>Eine zip/ipa-Datei wählen</translation>
    </message>
    <message>
        <source>Localize.kUpPar</source>
        <comment>Up %</comment>
        <translation>Vergrößern %</translation>
    </message>
    <message>
        <source>Localize.kDownPar</source>
        <comment>Down %</comment>
        <translation>Verkleinern %</translation>
    </message>
</context>
<context>
    <name>PicCC</name>
    <message>
        <source>PicCC.kZoomIn</source>
        <comment>Zoom In</comment>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>PicCC.kZoomOut</source>
        <comment>Zoom Out</comment>
        <translation>Verkleinern</translation>
    </message>
</context>
</TS>
