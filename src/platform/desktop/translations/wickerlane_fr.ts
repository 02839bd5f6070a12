<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>CommandLine</name>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>option non reconnue « %1 »</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argument inattendu « %1 »</translation>
    </message>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>Utilisation : %1 [options]</translation>
    </message>
    <message>
        <source>Quit an application when its only window is closed with its close button.</source>
        <translation>Quitter une application quand sa seule fenêtre est fermée par son bouton de fermeture.</translation>
    </message>
    <message>
        <source>Wickerlane sits in the system tray of an X11 desktop. Its menu switches the
behaviour on and off and excludes single applications; both choices are saved
in $XDG_CONFIG_HOME/wickerlane/defaults.json.</source>
        <translation>Wickerlane se place dans la zone de notification d&apos;un bureau X11. Son menu active
et désactive ce comportement et en exclut des applications ; ces deux choix sont
enregistrés dans $XDG_CONFIG_HOME/wickerlane/defaults.json.</translation>
    </message>
    <message>
        <source>Update check: at every start Wickerlane asks %1
whether a newer version exists; nothing but that request is sent. To turn the
check off, write &quot;remoteConfigURL&quot;: &quot;&quot; into the settings file.</source>
        <extracomment>%1 is the address of the update check.</extracomment>
        <translation>Recherche de mises à jour : à chaque démarrage, Wickerlane demande à %1
s&apos;il existe une version plus récente ; rien d&apos;autre que cette requête n&apos;est envoyé.
Pour la désactiver, écrivez &quot;remoteConfigURL&quot;: &quot;&quot; dans le fichier de réglages.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options :</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Afficher cette aide et quitter.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
    <message>
        <source>Qt&apos;s standard options are accepted too, such as -display &lt;display&gt;,
-platform &lt;name&gt; and -style &lt;style&gt;.</source>
        <translation>Les options standard de Qt sont aussi acceptées, comme -display &lt;écran&gt;,
-platform &lt;nom&gt; et -style &lt;style&gt;.</translation>
    </message>
    <message>
        <source>Started while it already runs, Wickerlane opens the menu of the running one.</source>
        <translation>Lancé alors qu&apos;il tourne déjà, Wickerlane ouvre le menu de celui qui tourne.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Essayez « %1 --help » pour plus d&apos;informations.</translation>
    </message>
</context>
<context>
    <name>Notice</name>
    <message>
        <source>Update Required</source>
        <translation>Mise à jour requise</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>Please update the app to continue using it.</source>
        <translation>Veuillez mettre à jour l&apos;application pour continuer à l&apos;utiliser.</translation>
    </message>
    <message>
        <source>Download the new version</source>
        <translation>Télécharger la nouvelle version</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>⚠ You MUST Enable Accessibility Permissions here</source>
        <translation>⚠ Vous DEVEZ accorder les droits d&apos;accessibilité ici</translation>
    </message>
    <message>
        <source>⚠ Update required, download here</source>
        <translation>⚠ Mise à jour requise, télécharger ici</translation>
    </message>
    <message>
        <source>Update available, download here</source>
        <translation>Mise à jour disponible, télécharger ici</translation>
    </message>
    <message>
        <source>Enable App</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>Blacklisted Apps</source>
        <translation>Apps exclues</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>The version line of the menu; %1 is the version number, such as 1.2.0.</extracomment>
        <translation>Version %1</translation>
    </message>
</context>
</TS>
