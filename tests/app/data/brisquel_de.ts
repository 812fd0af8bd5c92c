<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Localize</name>
    <message>
        <source>Localize.kOpenT</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Localize.kUpPar</source>
        <translation>Hoch %</translation>
    </message>
</context>
</TS>
