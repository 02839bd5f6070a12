<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>Aufruf: %1 [Optionen]</translation>
    </message>
    <message>
        <source>Quit an application when its only window is closed with its close button.</source>
        <translation>Eine Anwendung beenden, wenn ihr einziges Fenster mit dem Schließknopf geschlossen wird.</translation>
    </message>
    <message>
        <source>Wickerlane sits in the system tray of an X11 desktop. Its menu switches the
behaviour on and off and excludes single applications; both choices are saved
in $XDG_CONFIG_HOME/wickerlane/defaults.json.</source>
        <translation>Wickerlane sitzt im Infobereich (Tray) einer X11-Arbeitsumgebung. Sein Menü
schaltet das Verhalten ein und aus und nimmt einzelne Anwendungen davon aus;
beides wird in $XDG_CONFIG_HOME/wickerlane/defaults.json gespeichert.</translation>
    </message>
    <message>
        <source>Update check: at every start Wickerlane asks %1
whether a newer version exists; nothing but that request is sent. To turn the
check off, write &quot;remoteConfigURL&quot;: &quot;&quot; into the settings file.</source>
        <extracomment>%1 is the address of the update check.</extracomment>
        <translation>Suche nach Aktualisierungen: Bei jedem Start fragt Wickerlane %1,
ob es eine neuere Version gibt; außer dieser Anfrage wird nichts gesendet. Um die
Suche abzuschalten, tragen Sie &quot;remoteConfigURL&quot;: &quot;&quot; in die Einstellungsdatei ein.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>Qt&apos;s standard options are accepted too, such as -display &lt;display&gt;,
-platform &lt;name&gt; and -style &lt;style&gt;.</source>
        <translation>Die Standardoptionen von Qt werden ebenfalls angenommen, etwa -display &lt;Anzeige&gt;,
-platform &lt;Name&gt; und -style &lt;Stil&gt;.</translation>
    </message>
    <message>
        <source>Started while it already runs, Wickerlane opens the menu of the running one.</source>
        <translation>Wird Wickerlane gestartet, während es schon läuft, öffnet sich das Menü des laufenden.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>„%1 --help“ gibt weitere Auskunft.</translation>
    </message>
</context>
<context>
    <name>Notice</name>
    <message>
        <source>Update Required</source>
        <translation>Aktualisierung erforderlich</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Aktualisierung verfügbar</translation>
    </message>
    <message>
        <source>Please update the app to continue using it.</source>
        <translation>Bitte aktualisieren Sie die App, um sie weiter zu verwenden.</translation>
    </message>
    <message>
        <source>Download the new version</source>
        <translation>Neue Version herunterladen</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>⚠ You MUST Enable Accessibility Permissions here</source>
        <translation>⚠ Hier MÜSSEN Sie die Bedienungshilfen freigeben</translation>
    </message>
    <message>
        <source>⚠ Update required, download here</source>
        <translation>⚠ Aktualisierung erforderlich, hier herunterladen</translation>
    </message>
    <message>
        <source>Update available, download here</source>
        <translation>Aktualisierung verfügbar, hier herunterladen</translation>
    </message>
    <message>
        <source>Enable App</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Blacklisted Apps</source>
        <translation>Ausgenommene Apps</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>The version line of the menu; %1 is the version number, such as 1.2.0.</extracomment>
        <translation>Version %1</translation>
    </message>
</context>
</TS>
